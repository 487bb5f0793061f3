// The restart: a waiting process of the parlo executable that becomes the new start only once
// the old process has ended.

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "app/RestartAfterExit.hpp"
#include "tests/client/TestClientPath.hpp"

extern char** environ;

namespace parlo {
namespace {

using namespace std::chrono_literals;

std::string commandLineOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(RestartAfterExit, TheNewStartWaitsForTheOldProcessThenRunsWithItsArguments) {
    // The "old application": a process that lives until the test ends it.
    pid_t old = 0;
    std::string sleep = "/bin/sleep";
    std::string seconds = "60";
    std::array<char*, 3> argv{sleep.data(), seconds.data(), nullptr};
    ASSERT_EQ(posix_spawn(&old, sleep.c_str(), nullptr, nullptr, argv.data(), environ), 0);

    std::string error;
    const auto waiter = RestartAfterExit::spawn(test::kParloPath, old, {"--version"}, error);
    ASSERT_TRUE(waiter.has_value()) << error;
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(commandLineOf(*waiter).find("--restart-after"), std::string::npos)
        << "the new start ran before the old process ended";

    kill(old, SIGTERM);
    waitpid(old, nullptr, 0);
    int status = 0;
    ASSERT_EQ(waitpid(*waiter, &status, 0), *waiter);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);  // `parlo --version` ran
}

TEST(RestartAfterExit, AWaiterWithoutAProcessIdRefuses) {
    const std::array<std::string_view, 1> notAPid{"soon"};
    EXPECT_EQ(RestartAfterExit::run(notAPid), 2);
    EXPECT_EQ(RestartAfterExit::run({}), 2);
}

}  // namespace
}  // namespace parlo
