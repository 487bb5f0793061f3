/*
 * Keeps the newest samples in a fixed circular store, and every call takes the same mutex, so
 * appends, snapshots and resets never interleave.
 */
#include "core/audio/AudioRingBuffer.hpp"

#include <algorithm>

namespace parlo {

AudioRingBuffer::AudioRingBuffer(std::int64_t capacity)
    : storage_(static_cast<std::size_t>(std::max<std::int64_t>(capacity, 0))) {}

void AudioRingBuffer::append(std::span<const float> samples) {
    const std::lock_guard lock(mutex_);
    const std::size_t capacity = storage_.size();
    // With no room every append is dropped, and snapshot then returns an empty vector.
    if (capacity == 0) {
        return;
    }
    // A fragment at least as long as the store replaces all of it, so the old position no longer
    // matters.
    if (samples.size() >= capacity) {
        // Only the newest `capacity` samples survive.
        std::copy(samples.end() - static_cast<std::ptrdiff_t>(capacity), samples.end(),
                  storage_.begin());
        start_ = 0;
        count_ = capacity;
        return;
    }
    std::size_t end = (start_ + count_) % capacity;
    for (std::span<const float> rest = samples; !rest.empty();) {
        // Writes up to the physical end of storage, then wraps to index 0; the fragment is shorter
        // than the capacity here, so this runs at most twice.
        const std::size_t piece = std::min(rest.size(), capacity - end);
        std::copy_n(rest.begin(), piece, storage_.begin() + static_cast<std::ptrdiff_t>(end));
        rest = rest.subspan(piece);
        end = (end + piece) % capacity;
    }
    const std::size_t total = count_ + samples.size();
    if (total > capacity) {
        // The overwritten samples were the oldest, so the start moves past them: capacity 8, start
        // 0, count 6, appending 4 gives total 10, start 2, count 8.
        start_ = (start_ + (total - capacity)) % capacity;
        count_ = capacity;
    } else {
        count_ = total;
    }
}

std::vector<float> AudioRingBuffer::snapshot() const {
    const std::lock_guard lock(mutex_);
    std::vector<float> copy;
    copy.reserve(count_);
    // Copies from the start to the end of storage, then the wrapped rest from index 0.
    const std::size_t firstPiece = std::min(count_, storage_.size() - start_);
    const auto begin = storage_.begin() + static_cast<std::ptrdiff_t>(start_);
    copy.insert(copy.end(), begin, begin + static_cast<std::ptrdiff_t>(firstPiece));
    copy.insert(copy.end(), storage_.begin(),
                storage_.begin() + static_cast<std::ptrdiff_t>(count_ - firstPiece));
    return copy;
}

void AudioRingBuffer::reset() {
    const std::lock_guard lock(mutex_);
    start_ = 0;
    count_ = 0;
}

}  // namespace parlo
