#ifndef PARLO_TESTS_SUPPORT_MICFEEDER_HPP
#define PARLO_TESTS_SUPPORT_MICFEEDER_HPP

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/util/UniqueFd.hpp"

namespace parlo::test {

// Plays samples into the virtual microphone of scripts/test-session (source "mic"): the signal
// once, then silence for as long as the feeder lives, so that a recording started before or after
// keeps receiving audio. The sound server drains the FIFO only while someone records from "mic",
// so writes never block: a full FIFO is retried until the feeder is stopped. Feeders of tests that
// run side by side take turns (a lock on the FIFO), so their signals never interleave.
class MicFeeder {
  public:
    explicit MicFeeder(std::vector<std::int16_t> signal) {
        const char* path = std::getenv("PARLO_TEST_MIC_FIFO");
        if (path == nullptr) {
            throw std::runtime_error("PARLO_TEST_MIC_FIFO is not set");
        }
        fifo_ = UniqueFd(::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        if (!fifo_) {
            throw std::runtime_error("cannot open the microphone FIFO");
        }
        ::flock(fifo_.get(), LOCK_EX);  // released when the FIFO closes
        writer_ = std::jthread([this, signal = std::move(signal)](std::stop_token stop) {
            writeAll(stop, signal);
            const std::vector<std::int16_t> silence(1600, 0);
            while (!stop.stop_requested()) {
                writeAll(stop, silence);
            }
        });
    }

  private:
    void writeAll(const std::stop_token& stop, std::span<const std::int16_t> samples) {
        const auto* data = reinterpret_cast<const char*>(samples.data());
        std::size_t left = samples.size_bytes();
        while (left > 0 && !stop.stop_requested()) {
            const ssize_t written = ::write(fifo_.get(), data, left);
            if (written < 0) {
                if (errno != EAGAIN && errno != EINTR) {
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }

    UniqueFd fifo_;
    std::jthread writer_;  // last: stops and joins before the FIFO closes
};

}  // namespace parlo::test

#endif
