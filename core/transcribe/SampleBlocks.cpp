/*
 * Collects samples in blocks of at most kBlock, never past capacity_: room hands out the free tail
 * of the last block, commit counts what was written, and join copies all into one vector.
 */
#include "core/transcribe/SampleBlocks.hpp"

#include <algorithm>
#include <cassert>

namespace parlo {

std::span<float> SampleBlocks::room(std::size_t most) {
    if (blocks_.empty() || lastUsed_ == blocks_.back().size()) {
        // Full: an empty span, which resample reports as audio too long.
        if (size_ >= capacity_) {
            return {};
        }
        blocks_.emplace_back(std::min(kBlock, capacity_ - size_));
        lastUsed_ = 0;
    }
    std::vector<float>& last = blocks_.back();
    return std::span<float>(last).subspan(lastUsed_, std::min(most, last.size() - lastUsed_));
}

void SampleBlocks::commit(std::size_t count) {
    assert(!blocks_.empty() && lastUsed_ + count <= blocks_.back().size());
    lastUsed_ += count;
    size_ += count;
}

std::vector<float> SampleBlocks::join() {
    std::vector<float> all;
    all.reserve(size_);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const std::size_t used = i + 1 == blocks_.size() ? lastUsed_ : blocks_[i].size();
        all.insert(all.end(), blocks_[i].begin(),
                   blocks_[i].begin() + static_cast<std::ptrdiff_t>(used));
        // Swapping with an empty vector frees each block once copied, so peak memory is the total
        // plus about one block.
        std::vector<float>().swap(blocks_[i]);
    }
    blocks_.clear();
    size_ = 0;
    lastUsed_ = 0;
    return all;
}

}  // namespace parlo
