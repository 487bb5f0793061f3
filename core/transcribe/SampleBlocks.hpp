#ifndef PARLO_CORE_TRANSCRIBE_SAMPLEBLOCKS_HPP
#define PARLO_CORE_TRANSCRIBE_SAMPLEBLOCKS_HPP

#include <cstddef>
#include <span>
#include <vector>

namespace parlo {

// Decoded samples gathered in blocks up to a fixed count. Memory follows what was decoded one
// block at a time, never the doubling of one growing buffer, and nothing past the count is ever
// allocated, whatever a file claims. Joining frees each block as soon as it is copied.
class SampleBlocks {
  public:
    explicit SampleBlocks(std::size_t capacity) : capacity_(capacity) {}

    std::size_t size() const noexcept { return size_; }

    // Contiguous room for at most `most` samples at the end; empty only once the capacity is
    // reached. Its contents count once committed.
    std::span<float> room(std::size_t most);
    // Keeps the first `count` samples written into the last room().
    void commit(std::size_t count);
    // Every sample in order, in one vector; leaves this empty.
    std::vector<float> join();

  private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;  // 4 MB

    std::size_t capacity_;
    std::size_t size_ = 0;
    std::vector<std::vector<float>> blocks_;
    std::size_t lastUsed_ = 0;  // samples committed in the last block
};

}  // namespace parlo

#endif
