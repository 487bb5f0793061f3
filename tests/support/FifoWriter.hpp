#ifndef PARLO_TESTS_SUPPORT_FIFOWRITER_HPP
#define PARLO_TESTS_SUPPORT_FIFOWRITER_HPP

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "core/util/UniqueFd.hpp"

namespace parlo::test {

// The writing end of a FIFO, on a thread of its own: once a reader opens the FIFO it writes
// `head`, then either zeros without end (`endless`) or nothing while holding the FIFO open, until
// the reader goes away or this is destroyed. Never blocks for longer than a poll step, so a
// reader that never comes cannot hold the test.
class FifoWriter {
  public:
    FifoWriter(std::filesystem::path fifo, std::string head, bool endless)
        : thread_([this, fifo = std::move(fifo), head = std::move(head), endless] {
              run(fifo, head, endless);
          }) {}
    ~FifoWriter() {
        stop_ = true;
        thread_.join();
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

  private:
    void run(const std::filesystem::path& fifo, const std::string& head, bool endless) {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);  // a gone reader is EPIPE here

        UniqueFd fd;
        while (!stop_ && !fd) {
            fd.reset(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));  // ENXIO: no reader
            if (!fd) {
                ::usleep(10'000);
            }
        }
        const std::string zeros(16 * 1024, '\0');
        std::size_t sent = 0;
        while (!stop_ && fd) {
            const std::string& data = sent < head.size() ? head : zeros;
            const std::size_t from = sent < head.size() ? sent : 0;
            if (sent >= head.size() && !endless) {
                ::usleep(10'000);
                continue;
            }
            const ssize_t wrote = ::write(fd.get(), data.data() + from, data.size() - from);
            if (wrote > 0) {
                sent += sent < head.size() ? static_cast<std::size_t>(wrote) : 0;
            } else if (errno == EAGAIN) {
                pollfd room{fd.get(), POLLOUT, 0};
                ::poll(&room, 1, 50);
            } else {
                return;  // the reader closed its end
            }
        }
    }

    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

}  // namespace parlo::test

#endif
