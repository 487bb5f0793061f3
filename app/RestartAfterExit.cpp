#include "app/RestartAfterExit.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/util/UniqueFd.hpp"

extern char** environ;

namespace parlo {
namespace {

// The waiting process is this program already; the kernel's link reaches it even after an
// update replaced the file.
constexpr const char* self = "/proc/self/exe";
// A process that has not ended by then is stuck; the new start then hands over to it.
constexpr auto patience = std::chrono::minutes(2);

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

void waitForExit(pid_t pid) {
    const UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (handle) {
        pollfd entry{handle.get(), POLLIN, 0};
        const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(patience);
        ::poll(&entry, 1, static_cast<int>(millis.count()));
        return;
    }
    // Kernels before 5.3 have no process handles: look every 50 ms.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

std::optional<pid_t> RestartAfterExit::spawn(const std::filesystem::path& executable, pid_t running,
                                             const std::vector<std::string>& arguments,
                                             std::string& error) {
    std::vector<std::string> argv{"parlo", std::string(option), std::to_string(running)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> raw = pointers(argv);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int status =
        ::posix_spawn(&child, executable.c_str(), nullptr, &attributes, raw.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (status != 0) {
        error = std::strerror(status);
        return std::nullopt;
    }
    return child;
}

int RestartAfterExit::run(std::span<const std::string_view> arguments) {
    pid_t pid = 0;
    if (arguments.empty() ||
        std::from_chars(arguments[0].data(), arguments[0].data() + arguments[0].size(), pid).ec !=
            std::errc() ||
        pid <= 0) {
        return 2;
    }
    waitForExit(pid);
    std::vector<std::string> argv{"parlo"};
    for (const std::string_view argument : arguments.subspan(1)) {
        argv.emplace_back(argument);
    }
    std::vector<char*> raw = pointers(argv);
    ::execv(self, raw.data());
    return 1;  // execv returns only on failure
}

}  // namespace parlo
