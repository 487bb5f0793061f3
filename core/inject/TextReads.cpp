/*
 * Tracks a numbered text and the highest number read, under one mutex. Readers' reports wake the
 * waiter through the condition variable.
 */
#include "core/inject/TextReads.hpp"

namespace parlo {

std::uint64_t TextReads::textSet() {
    const std::lock_guard lock(mutex_);
    return ++set_;
}

void TextReads::textRead(std::uint64_t number) {
    {
        const std::lock_guard lock(mutex_);
        if (number <= read_) {
            return;
        }
        read_ = number;
    }
    changed_.notify_all();
}

bool TextReads::waitUntilRead(std::chrono::nanoseconds timeout, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // Requiring set_ != 0 keeps the starting state, where both are zero, from reading as already
    // read.
    const auto read = [this] { return set_ != 0 && read_ == set_; };
    if (read() || stop.stop_requested()) {
        return read();
    }
    return changed_.wait_for(lock, stop, timeout, read);
}

}  // namespace parlo
