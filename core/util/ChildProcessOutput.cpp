/*
 * Runs a program with standard input and output on /dev/null and its standard error in a pipe, and
 * keeps up to 1 MiB of that error text. It kills the child at the deadline, then reaps it and
 * reports whether it exited, was signalled or timed out. If the pipe or the spawn fails, the
 * output is returned as default-constructed.
 */
#include "core/util/ChildProcessOutput.hpp"

#include <array>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/util/SpawnFileActions.hpp"
#include "core/util/UniqueFd.hpp"

extern char** environ;

namespace parlo {
namespace {

constexpr std::size_t maxKept = 1024 * 1024;

// Reads `fd` until its end or the deadline; false when the deadline came first.
bool drain(int fd, std::string& kept, std::chrono::steady_clock::time_point deadline) {
    std::array<char, 4096> buffer{};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast truncates, so less than a millisecond left counts as expired.
        if (left.count() <= 0) {
            return false;
        }
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;  // the deadline, or a failed wait: the child is stopped either way
        }
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A zero read means every writer, the child included, has closed the pipe; a read error
        // ends the draining the same way.
        if (got <= 0) {
            return true;
        }
        // Past the 1 MiB cap, bytes are still read and dropped, so a talkative child does not
        // block on a full pipe.
        const std::size_t room = maxKept - std::min(maxKept, kept.size());
        kept.append(buffer.data(), std::min(room, static_cast<std::size_t>(got)));
    }
}

}  // namespace

ChildProcessOutput ChildProcessOutput::run(const std::filesystem::path& program,
                                           std::span<const std::string> arguments,
                                           std::chrono::milliseconds deadline) {
    ChildProcessOutput output;
    std::array<int, 2> ends{-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        return output;
    }
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    SpawnFileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
    // dup2 gives the child a fd 2 without close-on-exec, while both original pipe ends carry
    // O_CLOEXEC and close at exec.
    posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), 2);

    std::string programText = program.string();
    std::vector<std::string> argumentTexts(arguments.begin(), arguments.end());
    std::vector<char*> argv{programText.data()};
    for (std::string& argument : argumentTexts) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, programText.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) {
        return output;
    }
    // Without closing the parent's write end, read would never see end of file.
    writeEnd.reset();  // the child's copy stays open until it ends

    const bool ended =
        drain(readEnd.get(), output.standardError, std::chrono::steady_clock::now() + deadline);
    if (!ended) {
        ::kill(pid, SIGKILL);  // not reaped yet, so the id is still this child's
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The timeout is checked first: after SIGKILL the status would only show the signal, and this
    // reports the run as timedOut instead.
    if (!ended) {
        output.ending = Ending::timedOut;
    } else if (WIFEXITED(status)) {
        output.ending = Ending::exited;
        output.code = WEXITSTATUS(status);
    } else {
        output.ending = Ending::signalled;
        output.code = WTERMSIG(status);
    }
    return output;
}

}  // namespace parlo
