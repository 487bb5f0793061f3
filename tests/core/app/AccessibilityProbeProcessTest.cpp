/*
 * Runs AccessibilityProbeProcess against small shell scripts in a temporary directory. It checks
 * that only a zero exit status from a fresh process counts as granted, and that a stop request
 * ends a probe that would otherwise hang.
 */
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/app/AccessibilityProbeProcess.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

// An executable shell script with `body`.
std::filesystem::path script(const test::TempDir& dir, const char* name, const char* body) {
    const auto path = dir / name;
    // Writes a shebang line and the body; owner_all then makes the file executable.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

TEST(AccessibilityProbeProcess, TheExitStatusOfAFreshProcessAnswers) {
    test::TempDir dir;
    // The probe gets exactly one argument and nothing to write to.
    const auto trusted =
        script(dir, "trusted",
               "[ \"$#\" = 1 ] && [ \"$1\" = --ax-probe ] && echo noise && exit 0\n"
               "exit 3");
    // Exits 0 only when given exactly --ax-probe; the line it prints does not change the answer.
    EXPECT_TRUE(AccessibilityProbeProcess::run(trusted, {}));
    EXPECT_FALSE(AccessibilityProbeProcess::run(script(dir, "refused", "exit 1"), {}));
    // A process killed by a signal counts as refused, as does a path that does not exist.
    EXPECT_FALSE(AccessibilityProbeProcess::run(script(dir, "crashes", "kill -9 $$"), {}));
    EXPECT_FALSE(AccessibilityProbeProcess::run(dir / "missing", {}));
}

TEST(AccessibilityProbeProcess, AStopRequestEndsAHangingProbe) {
    test::TempDir dir;
    const auto hangs = script(dir, "hangs", "exec sleep 600");
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    // The script would sleep 600 seconds; a stop about 100 ms in must end it and yield false.
    EXPECT_FALSE(AccessibilityProbeProcess::run(hangs, stop.get_token()));
    stopper.join();
}

}  // namespace
}  // namespace parlo
