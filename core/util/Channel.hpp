#ifndef PARLO_CORE_UTIL_CHANNEL_HPP
#define PARLO_CORE_UTIL_CHANNEL_HPP

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace parlo {

// An unbounded, closeable stream of values. Any thread may send; readers block in next() until a
// value arrives or the channel is closed. Values sent before close() are still delivered, in order.
template <typename T>
class Channel {
  public:
    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Returns false, dropping the value, when the channel is already closed.
    bool send(T value) {
        {
            const std::lock_guard lock(mutex_);
            if (closed_) {
                return false;
            }
            buffer_.push_back(std::move(value));
        }
        ready_.notify_one();
        return true;
    }

    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

    // Blocks for the next value; nullopt once the channel is closed and drained.
    std::optional<T> next() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return closed_ || !buffer_.empty(); });
        return takeLocked();
    }

    // Like next(), but gives up after `timeout` with nullopt.
    template <typename Rep, typename Period>
    std::optional<T> next(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, timeout, [this] { return closed_ || !buffer_.empty(); });
        return takeLocked();
    }

    std::optional<T> tryNext() {
        const std::lock_guard lock(mutex_);
        return takeLocked();
    }

    bool isClosed() const {
        const std::lock_guard lock(mutex_);
        return closed_;
    }

  private:
    std::optional<T> takeLocked() {
        if (buffer_.empty()) {
            return std::nullopt;
        }
        std::optional<T> value(std::move(buffer_.front()));
        buffer_.pop_front();
        return value;
    }

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> buffer_;
    bool closed_ = false;
};

}  // namespace parlo

#endif
