#ifndef PARLO_TESTS_SUPPORT_TESTCLIENTPROCESS_HPP
#define PARLO_TESTS_SUPPORT_TESTCLIENTPROCESS_HPP

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/util/UniqueFd.hpp"
#include "tests/client/TestClientPath.hpp"

extern char** environ;

namespace parlo::test {

// The test client (tests/client) as a separate X client: started with pipes on its standard
// input and output, so a test can send it commands and read what it reports, line by line.
class TestClientProcess {
  public:
    TestClientProcess() {
        std::array<int, 2> toChild{};
        std::array<int, 2> fromChild{};
        if (::pipe2(toChild.data(), O_CLOEXEC) != 0 || ::pipe2(fromChild.data(), O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        UniqueFd childIn(toChild[0]);
        UniqueFd childOut(fromChild[1]);
        input_ = UniqueFd(toChild[1]);
        output_ = UniqueFd(fromChild[0]);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childIn.get(), STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, childOut.get(), STDOUT_FILENO);
        std::string program = kTestClientPath;
        std::array<char*, 2> argv{program.data(), nullptr};
        const int status =
            ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (status != 0) {
            throw std::runtime_error("cannot start the test client");
        }
        reader_ = std::thread([this] { readAll(); });
        const std::string ready = waitFor("ready ");
        window_ = std::stoull(ready.substr(6));
    }

    ~TestClientProcess() {
        input_.reset();  // the client quits when its input closes
        int status = 0;
        for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            ::usleep(10'000);
        }
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        reader_.join();  // the pipe has closed with the client
    }
    TestClientProcess(const TestClientProcess&) = delete;
    TestClientProcess& operator=(const TestClientProcess&) = delete;

    std::uint64_t window() const { return window_; }

    void send(std::string_view command) {
        std::string line(command);
        line += '\n';
        if (::write(input_.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            throw std::runtime_error("cannot write to the test client");
        }
    }

    // Waits for a line that starts with `prefix`, past the lines matched or passed over before,
    // and returns it. Throws after a very generous minute, which means it never came.
    std::string waitFor(std::string_view prefix) {
        return waitUntil([&](const std::string& line) { return line.starts_with(prefix); });
    }
    std::string waitUntil(const std::function<bool(const std::string&)>& matches) {
        std::unique_lock lock(mutex_);
        std::size_t seen = consumed_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (true) {
            for (; seen < lines_.size(); ++seen) {
                if (matches(lines_[seen])) {
                    consumed_ = seen + 1;
                    return lines_[seen];
                }
            }
            if (ended_ || !arrived_.wait_until(lock, deadline,
                                               [&] { return ended_ || seen < lines_.size(); })) {
                if (seen < lines_.size()) {
                    continue;
                }
                std::string recent;
                for (std::size_t i = lines_.size() > 8 ? lines_.size() - 8 : 0; i < lines_.size();
                     ++i) {
                    recent += "\n  " + lines_[i];
                }
                throw std::runtime_error(
                    std::string(ended_ ? "the test client ended" : "nothing came for a minute") +
                    "; it said:" + recent);
            }
        }
    }

    // Makes the client's line edit the focus of the desktop and waits until it is.
    void focus() {
        send("activate");
        waitFor("focus");
    }

    // Sends a command and returns the answer line that starts with `answer`.
    std::string ask(std::string_view command, std::string_view answer) {
        send(command);
        return waitFor(answer);
    }

    std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

    static std::string hex(std::string_view bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string out = "x";
        for (const unsigned char byte : bytes) {
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        }
        return out;
    }
    static std::string unhex(std::string_view text) {
        std::string out;
        for (std::size_t i = 1; i + 1 < text.size(); i += 2) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
        }
        return out;
    }

  private:
    // Drains the client's output all the time, so that the client never blocks on a full pipe
    // while the test is busy elsewhere.
    void readAll() {
        std::string pending;
        std::array<char, 4096> buffer{};
        while (true) {
            const ssize_t count = ::read(output_.get(), buffer.data(), buffer.size());
            if (count <= 0) {
                break;
            }
            pending.append(buffer.data(), static_cast<std::size_t>(count));
            std::size_t end = 0;
            while ((end = pending.find('\n')) != std::string::npos) {
                {
                    const std::lock_guard lock(mutex_);
                    lines_.push_back(pending.substr(0, end));
                }
                arrived_.notify_all();
                pending.erase(0, end + 1);
            }
        }
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        arrived_.notify_all();
    }

    pid_t pid_ = -1;
    UniqueFd input_;
    UniqueFd output_;
    std::uint64_t window_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
    std::size_t consumed_ = 0;  // lines before this were matched or passed over
    bool ended_ = false;
    std::thread reader_;
};

}  // namespace parlo::test

#endif
