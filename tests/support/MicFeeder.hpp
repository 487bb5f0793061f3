#ifndef PARLO_TESTS_SUPPORT_MICFEEDER_HPP
#define PARLO_TESTS_SUPPORT_MICFEEDER_HPP

#include <algorithm>
#include <atomic>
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
#include <sys/ioctl.h>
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
    // The sound server takes the samples as fast as they come. A recording of limited length,
    // started before the feeder and stopped a while after it, needs the pace of a real
    // microphone instead, or the endless silence after the signal pushes the signal out of it.
    enum class Pace { asFastAsTaken, realTime };

    explicit MicFeeder(std::vector<std::int16_t> signal, Pace pace = Pace::asFastAsTaken)
        : signalBytes_(signal.size() * sizeof(std::int16_t)) {
        const char* path = std::getenv("PARLO_TEST_MIC_FIFO");
        if (path == nullptr) {
            throw std::runtime_error("PARLO_TEST_MIC_FIFO is not set");
        }
        fifo_ = UniqueFd(::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        if (!fifo_) {
            throw std::runtime_error("cannot open the microphone FIFO");
        }
        ::flock(fifo_.get(), LOCK_EX);  // released when the FIFO closes
        writer_ = std::jthread([this, pace, signal = std::move(signal)](std::stop_token stop) {
            const std::vector<std::int16_t> silence(kChunk, 0);
            if (pace == Pace::asFastAsTaken) {
                writeAll(stop, signal);
                while (!stop.stop_requested()) {
                    writeAll(stop, silence);
                }
                return;
            }
            const auto start = std::chrono::steady_clock::now();
            const auto writePaced = [&](std::span<const std::int16_t> samples) {
                // At most one chunk ahead of the clock.
                const auto due = start + std::chrono::microseconds(written_ / sizeof(std::int16_t) *
                                                                   1'000'000 / kRate);
                std::this_thread::sleep_until(
                    due - std::chrono::microseconds(kChunk * 1'000'000 / kRate));
                writeAll(stop, samples);
            };
            const std::span<const std::int16_t> all(signal);
            for (std::size_t at = 0; at < all.size() && !stop.stop_requested(); at += kChunk) {
                writePaced(all.subspan(at, std::min(kChunk, all.size() - at)));
            }
            while (!stop.stop_requested()) {
                writePaced(silence);
            }
        });
    }

    // Whether the sound server has taken the whole signal out of the FIFO, so that only silence
    // is still to come. Counted as bytes written minus bytes still queued; bytes that another
    // feeder left queued only make the answer come later, never too early.
    bool signalPlayed() const {
        const std::size_t written = written_.load();  // first: later writes only add to the queue
        int queued = 0;
        if (::ioctl(fifo_.get(), FIONREAD, &queued) != 0) {
            return false;
        }
        return written >= signalBytes_ + static_cast<std::size_t>(queued);
    }

  private:
    static constexpr std::size_t kRate = 16'000;  // samples per second
    static constexpr std::size_t kChunk = 1'600;  // a tenth of a second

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
            written_ += static_cast<std::size_t>(written);
        }
    }

    std::size_t signalBytes_;
    std::atomic<std::size_t> written_ = 0;
    UniqueFd fifo_;
    std::jthread writer_;  // last: stops and joins before the FIFO closes
};

}  // namespace parlo::test

#endif
