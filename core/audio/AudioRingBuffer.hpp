#ifndef PARLO_CORE_AUDIO_AUDIORINGBUFFER_HPP
#define PARLO_CORE_AUDIO_AUDIORINGBUFFER_HPP

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace parlo {

// A bounded sample store that keeps the newest `capacity` samples, oldest first. Room for the full
// capacity is taken at construction, so appending never allocates: the audio thread appends under
// a short lock while another thread takes snapshots. Safe to use from any thread.
class AudioRingBuffer {
  public:
    // A negative capacity keeps nothing.
    explicit AudioRingBuffer(std::int64_t capacity);
    AudioRingBuffer(const AudioRingBuffer&) = delete;
    AudioRingBuffer& operator=(const AudioRingBuffer&) = delete;

    // Adds `samples` at the end; when more than `capacity` are then held, the oldest go.
    void append(std::span<const float> samples);
    // A copy of the samples held, oldest first.
    std::vector<float> snapshot() const;
    // Forgets every sample; keeps the room.
    void reset();

    std::size_t capacity() const { return storage_.size(); }

  private:
    mutable std::mutex mutex_;
    std::vector<float> storage_;  // circular: `count_` samples starting at `start_`
    std::size_t start_ = 0;
    std::size_t count_ = 0;
};

}  // namespace parlo

#endif
