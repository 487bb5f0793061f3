/*
 * Runs the command-line parser against string streams and checks its exit statuses and output: 0
 * for version and help, 2 for an unknown option or surplus arguments, the probe's status set by
 * the trust callback alone, and remote commands passed to a sender whose answer becomes the
 * status. run() builds a fresh CommandLine for each call with a trust callback fixed to its
 * argument.
 */
#include <sstream>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/CommandLine.hpp"
#include "core/update/AppVersion.hpp"

namespace parlo {
namespace {

using ::testing::HasSubstr;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// trusted defaults to true; only the probe tests pass false.
Outcome run(std::vector<std::string_view> arguments, bool trusted = true) {
    std::ostringstream out;
    std::ostringstream err;
    CommandLine commandLine(out, err, [trusted] { return trusted; });
    const int status = commandLine.run(arguments);
    return {status, out.str(), err.str()};
}

TEST(CommandLine, PrintsVersionAndHelp) {
    for (const auto flag : {"--version", "-V"}) {
        const auto outcome = run({flag});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "parlo " + AppVersion::current() + "\n");
        EXPECT_TRUE(outcome.out.starts_with("parlo 0.0.1 ("));  // the project's version
    }
    // An empty argument list prints help as well, with status 0.
    for (const auto& arguments : {std::vector<std::string_view>{"--help"}, {"-h"}, {}}) {
        const auto help = run(arguments);
        EXPECT_EQ(help.status, 0);
        EXPECT_THAT(help.out, HasSubstr("Usage: parlo"));
    }
}

TEST(CommandLine, UnknownOptionIsAnErrorThatPointsToHelp) {
    const auto outcome = run({"--frobnicate"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_THAT(outcome.err, HasSubstr("unknown option '--frobnicate'"));
    EXPECT_THAT(outcome.err, HasSubstr("parlo --help"));
}

TEST(CommandLine, AxProbeAnswersWithItsExitStatusAlone) {
    for (const bool trusted : {true, false}) {
        // --ax-probe wins even after --version: nothing is printed and the status comes only from
        // the trust callback, 0 when trusted and 1 when not.
        for (const auto& arguments :
             {std::vector<std::string_view>{"--ax-probe"}, {"--version", "--ax-probe"}}) {
            const auto outcome = run(arguments, trusted);
            EXPECT_EQ(outcome.status, trusted ? 0 : 1);
            EXPECT_TRUE(outcome.out.empty());
            EXPECT_TRUE(outcome.err.empty());
        }
    }
}

TEST(CommandLine, RemoteCommandsGoToTheRunningApplication) {
    std::vector<std::string> sent;
    std::ostringstream out;
    std::ostringstream err;
    // The sender records each command and answers 1 for status, 0 otherwise, and run() returns
    // that answer as its status.
    CommandLine commandLine(
        out, err, [] { return true; }, {},
        [&](std::string_view command) {
            sent.emplace_back(command);
            return command == "status" ? 1 : 0;  // as when no instance answers
        });
    for (const std::string_view command : {"toggle", "finish", "status"}) {
        const std::vector<std::string_view> arguments{command};
        EXPECT_EQ(commandLine.run(arguments), command == "status" ? 1 : 0);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"toggle", "finish", "status"}));

    // Surplus arguments are refused with status 2 before anything is sent, so the sender still
    // holds three commands.
    const std::vector<std::string_view> extra{"toggle", "now"};
    EXPECT_EQ(commandLine.run(extra), 2);
    EXPECT_THAT(err.str(), HasSubstr("'toggle' takes no arguments"));
    EXPECT_EQ(sent.size(), 3U);

    const auto help = run({"--help"});
    for (const auto* command : {"toggle", "finish", "status"}) {
        EXPECT_THAT(help.out, HasSubstr(std::string("  ") + command));
    }
}

}  // namespace
}  // namespace parlo
