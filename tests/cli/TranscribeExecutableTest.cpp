// The `parlo` executable's main job, the way the README runs it.

#include <array>
#include <cstdio>
#include <memory>
#include <source_location>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/client/TestClientPath.hpp"
#include "tests/support/Fixtures.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

// The exit status, or -1 when the process could not be run or did not exit normally, and all of
// its standard output.
struct Finished {
    int status;
    std::string out;
};

// Runs `parlo transcribe FILE` with settings and models in `home`; standard error is dropped.
Finished transcribe(const test::TempDir& home, const std::filesystem::path& file) {
    // The command is run through the shell with its paths in single quotes. The XDG variables
    // point settings and data into `home`.
    const std::string command = "XDG_CONFIG_HOME='" + (home / "config").string() +
                                "' XDG_DATA_HOME='" + (home / "data").string() + "' '" +
                                test::kParloPath + "' transcribe '" + file.string() +
                                "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, {}};
    }
    std::string out;
    std::array<char, 4096> buffer{};
    // Reads until fread returns 0, at the end of the child's output.
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        out.append(buffer.data(), read);
    }
    const int status = ::pclose(pipe);
    // A child ended by a signal counts as -1, like a failed popen.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(TranscribeExecutable, TranscribesTheShippedSampleAndRefusesAFileWithoutSound) {
    test::TempDir home;
    const auto root = std::filesystem::path(std::source_location::current().file_name())
                          .parent_path()
                          .parent_path()
                          .parent_path();
    const Finished sample = transcribe(home, root / "samples/call-me-back.flac");
    EXPECT_EQ(sample.status, 0);
    EXPECT_EQ(sample.out, "the weather is nice today can you call me back in ten minutes\n");

    // A video with no audio track exits 1 and prints no text.
    const Finished silent = transcribe(home, test::fixture("transcribe", "video-only.mp4"));
    EXPECT_EQ(silent.status, 1);
    EXPECT_EQ(silent.out, "");
}

}  // namespace
}  // namespace parlo
