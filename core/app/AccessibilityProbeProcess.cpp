#include "core/app/AccessibilityProbeProcess.hpp"

#include <array>
#include <cerrno>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include "core/util/SpawnFileActions.hpp"

extern char** environ;

namespace parlo {

bool AccessibilityProbeProcess::run(const std::filesystem::path& executable, std::stop_token stop) {
    if (stop.stop_requested()) {
        return false;
    }
    SpawnFileActions actions;
    for (const int fd : {0, 1, 2}) {
        posix_spawn_file_actions_addopen(actions.get(), fd, "/dev/null",
                                         fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    std::string program = executable.string();
    std::string flag(argument);
    std::array<char*, 3> argv{program.data(), flag.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) {
        return false;
    }

    // A stop request kills the probe. The process is waited for without being reaped first, so
    // its id cannot pass to another process while the kill may still come.
    std::mutex mutex;
    bool ended = false;
    const std::stop_callback killOnStop(stop, [&] {
        const std::lock_guard lock(mutex);
        if (!ended) {
            ::kill(pid, SIGKILL);
        }
    });
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    {
        const std::lock_guard lock(mutex);
        ended = true;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return !stop.stop_requested() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace parlo
