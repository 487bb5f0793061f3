#ifndef PARLO_TESTS_SUPPORT_PARLOPROCESS_HPP
#define PARLO_TESTS_SUPPORT_PARLOPROCESS_HPP

#include <array>
#include <chrono>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/util/UniqueFd.hpp"
#include "core/util/XdgPaths.hpp"
#include "tests/client/TestClientPath.hpp"

extern char** environ;

namespace parlo::test {

// What a finished program said and how it ended.
struct ProgramResult {
    int exitStatus = -1;  // the exit code, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

inline int exitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : -1;
}

// An in-memory file for a child's output: it never fills up the way a pipe does, so the child
// never blocks on a reader that is busy waiting for it.
inline UniqueFd memoryFile(const char* name) {
    UniqueFd fd(::memfd_create(name, MFD_CLOEXEC));
    if (!fd) {
        throw std::runtime_error("memfd_create failed");
    }
    return fd;
}

inline std::string contentsOf(const UniqueFd& fd) {
    std::string text;
    std::array<char, 4096> buffer{};
    off_t offset = 0;
    ssize_t count = 0;
    while ((count = ::pread(fd.get(), buffer.data(), buffer.size(), offset)) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(count));
        offset += count;
    }
    return text;
}

// Starts `argv` with `environment` and standard output and error going to `out` and `err`.
inline pid_t spawnProgram(std::vector<std::string> argv, std::vector<std::string> environment,
                          const UniqueFd& out, const UniqueFd& err) {
    std::vector<char*> args;
    for (auto& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.get(), STDERR_FILENO);
    pid_t pid = -1;
    const int status = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    return pid;
}

// Runs a short-lived program to its end. One that is still running after a very generous minute
// hangs: it is killed and reported.
inline ProgramResult runProgram(const std::vector<std::string>& argv,
                                const std::vector<std::string>& environment) {
    const UniqueFd out = memoryFile("out");
    const UniqueFd err = memoryFile("err");
    const pid_t pid = spawnProgram(argv, environment, out, err);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            throw std::runtime_error(argv[0] + " hung; it said: " + contentsOf(out) +
                                     contentsOf(err));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {exitStatusOf(status), contentsOf(out), contentsOf(err)};
}

inline std::vector<std::string> currentEnvironment() {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        variables.emplace_back(*entry);
    }
    return variables;
}

// This process's environment with Parlo's settings and data in `paths`.
inline std::vector<std::string> parloEnvironment(const XdgPaths& paths) {
    std::vector<std::string> variables = currentEnvironment();
    std::erase_if(variables, [](const std::string& variable) {
        return variable.starts_with("XDG_CONFIG_HOME=") || variable.starts_with("XDG_DATA_HOME=");
    });
    variables.push_back("XDG_CONFIG_HOME=" + paths.configHome().string());
    variables.push_back("XDG_DATA_HOME=" + paths.dataHome().string());
    return variables;
}

// `parlo ARGS...` (a command such as "toggle" or "status") run to its end.
inline ProgramResult runParlo(const XdgPaths& paths, const std::vector<std::string>& args) {
    std::vector<std::string> argv{kParloPath};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, parloEnvironment(paths));
}

inline std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Parlo's D-Bus interface on the session bus, asked through dbus-send.
inline constexpr const char* kBusName = "org.parlo.Parlo";
inline constexpr const char* kBusObject = "/org/parlo/Parlo";

// Calls `member` of `interface` on Parlo's object through dbus-send and returns the reply as
// dbus-send prints plain values, or nullopt when the call fails (no instance, an error reply).
inline std::optional<std::string> busCall(std::string_view interface, std::string_view member,
                                          const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> argv{"dbus-send",
                                  "--session",
                                  "--print-reply=literal",
                                  "--reply-timeout=30000",
                                  std::string("--dest=") + kBusName,
                                  kBusObject,
                                  std::string(interface) + "." + std::string(member)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProgramResult result = runProgram(argv, currentEnvironment());
    if (result.exitStatus != 0) {
        return std::nullopt;
    }
    return trimmed(result.out);
}

// A Boolean property of the running instance (HotkeyActive, ModelReady); nullopt when there is
// no instance or no such property.
inline std::optional<bool> parloProperty(std::string_view name) {
    const auto reply = busCall("org.freedesktop.DBus.Properties", "Get",
                               {std::string("string:") + kBusName, "string:" + std::string(name)});
    // Printed as "variant       boolean true".
    if (!reply || reply->find("boolean ") == std::string::npos) {
        return std::nullopt;
    }
    return reply->ends_with("true");
}

// Whether any process owns Parlo's name on the session bus, asked of the bus itself.
inline bool parloNameOwned() {
    const std::vector<std::string> argv{"dbus-send",
                                        "--session",
                                        "--print-reply=literal",
                                        "--dest=org.freedesktop.DBus",
                                        "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus.NameHasOwner",
                                        std::string("string:") + kBusName};
    return runProgram(argv, currentEnvironment()).out.find("true") != std::string::npos;
}

// The real Parlo tray application, started as its own process with its settings and data in
// `paths` and the rest of this process's environment (display, session bus, sound server,
// keyring). Everything it writes to standard output and error is kept for failure messages. It
// is killed, if still running, when the object goes.
class ParloProcess {
  public:
    explicit ParloProcess(XdgPaths paths)
        : paths_(std::move(paths)), output_(memoryFile("parlo-output")) {
        // One instance per session bus: a previous one that still holds the name would answer
        // every call meant for this one.
        if (!waitFor([] { return !parloNameOwned(); })) {
            throw std::runtime_error("another Parlo instance still owns " + std::string(kBusName));
        }
        pid_ = spawnProgram({kParloPath}, parloEnvironment(paths_), output_, output_);
    }
    // Asked to quit first, so that a test that failed halfway leaves the keyboard mapping and
    // grabs as they were for the next one; killed when it does not.
    ~ParloProcess() {
        if (!running()) {
            return;
        }
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 200 && running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (running()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    ParloProcess(const ParloProcess&) = delete;
    ParloProcess& operator=(const ParloProcess&) = delete;

    pid_t pid() const { return pid_; }
    const XdgPaths& paths() const { return paths_; }
    std::string output() const { return contentsOf(output_); }

    bool running() {
        if (exitStatus_) {
            return false;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exitStatus_ = exitStatusOf(status);
            return false;
        }
        return true;
    }

    // Waits until the shortcut grab is in place and the speech model is loaded; throws, with
    // what the application said, when it ends or never gets there.
    void waitUntilReady() {
        if (!waitFor([this] {
                return parloProperty("HotkeyActive") == true && parloProperty("ModelReady") == true;
            })) {
            fail("never became ready (HotkeyActive " + describe(parloProperty("HotkeyActive")) +
                 ", ModelReady " + describe(parloProperty("ModelReady")) + ")");
        }
    }

    // The status line ("Idle", "Recording", ...), through D-Bus.
    std::string status() {
        const auto answer = busCall(kBusName, "Status");
        if (!answer) {
            fail("did not answer Status");
        }
        return *answer;
    }

    // Waits until the status line is `expected`; throws, with the last one, when it never is.
    void waitForStatus(std::string_view expected) {
        std::string last;
        if (!waitFor([&] {
                last = busCall(kBusName, "Status").value_or("(no answer)");
                return last == expected;
            })) {
            fail("status stayed \"" + last + "\", never \"" + std::string(expected) + "\"");
        }
    }

    // `parlo ARGS...` in the same environment, e.g. runCommand({"toggle"}).
    ProgramResult runCommand(const std::vector<std::string>& args) const {
        return runParlo(paths_, args);
    }

    // Sends SIGTERM and waits for the end; returns the exit status.
    int terminate() {
        if (running()) {
            ::kill(pid_, SIGTERM);
            if (!waitFor([this] { return !running(); })) {
                fail("did not end after SIGTERM");
            }
        }
        return *exitStatus_;
    }

  private:
    // Polls `condition` every 50 ms for a very generous minute (a slow machine loads the
    // model, the display and the keyring for the first time); false if it never held, or the
    // application ended meanwhile.
    template <typename Condition>
    bool waitFor(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline || (pid_ > 0 && !running())) {
                return condition();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    [[noreturn]] void fail(const std::string& what) {
        std::string message = "parlo " + what;
        if (!running()) {
            message += "; it ended with status " + std::to_string(*exitStatus_);
        }
        throw std::runtime_error(message + "; it said:\n" + output());
    }

    static std::string describe(std::optional<bool> value) {
        return value ? (*value ? "true" : "false") : "unreadable";
    }

    XdgPaths paths_;
    UniqueFd output_;
    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
};

}  // namespace parlo::test

#endif
