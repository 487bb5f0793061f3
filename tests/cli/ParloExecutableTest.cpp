// The `parlo` executable itself, started the way the accessibility re-grant monitor starts it.

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/client/TestClientPath.hpp"

extern char** environ;

namespace parlo {
namespace {

// Runs `parlo --ax-probe` with this environment, DISPLAY replaced by `display` (or removed), and
// standard output and error closed; returns its exit status.
int runProbe(const std::optional<std::string>& display) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string(*entry).starts_with("DISPLAY=")) {
            variables.emplace_back(*entry);
        }
    }
    if (display) {
        variables.push_back("DISPLAY=" + *display);
    }
    std::vector<char*> envp;
    for (auto& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, 1);
    posix_spawn_file_actions_addclose(&actions, 2);
    std::string program = test::kParloPath;
    std::string argument = "--ax-probe";
    std::array<char*, 3> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ParloExecutable, AxProbeExitsOneWithoutAnXDisplay) {
    EXPECT_EQ(runProbe(std::nullopt), 1);  // a Wayland session without XWayland
    EXPECT_EQ(runProbe(":9876"), 1);       // a display nobody serves
}

TEST(ParloExecutable, AxProbeExitsZeroWithAnXDisplay) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || std::getenv("PARLO_TEST_MIC_FIFO") == nullptr) {
        GTEST_SKIP() << "needs the X display of scripts/test-session";
    }
    EXPECT_EQ(runProbe(std::string(display)), 0);
}

}  // namespace
}  // namespace parlo
