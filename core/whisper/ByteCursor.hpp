#ifndef PARLO_CORE_WHISPER_BYTECURSOR_HPP
#define PARLO_CORE_WHISPER_BYTECURSOR_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "core/whisper/WhisperModelError.hpp"

namespace parlo {

// Reads little-endian values from a byte span front to back. Every read checks that the bytes are
// there first and throws WhisperModelError naming what was being read when they are not.
class ByteCursor {
  public:
    explicit ByteCursor(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return bytes_.size() - offset_; }
    bool atEnd() const { return offset_ == bytes_.size(); }

    std::int32_t int32(const char* what) {
        std::uint32_t value = uint32(what);
        std::int32_t result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    }

    std::uint32_t uint32(const char* what) {
        const auto raw = take(4, what);
        return static_cast<std::uint32_t>(raw[0]) | static_cast<std::uint32_t>(raw[1]) << 8 |
               static_cast<std::uint32_t>(raw[2]) << 16 | static_cast<std::uint32_t>(raw[3]) << 24;
    }

    // The bytes read since `offset`, an earlier offset().
    std::span<const std::byte> readSince(std::size_t offset) const {
        return bytes_.subspan(offset, offset_ - offset);
    }

    std::span<const std::byte> take(std::size_t count, const char* what) {
        if (count > remaining()) {
            throw WhisperModelError(std::string("file ends inside ") + what + " at byte " +
                                    std::to_string(offset_) + " (needs " + std::to_string(count) +
                                    " bytes, " + std::to_string(remaining()) + " left)");
        }
        const auto part = bytes_.subspan(offset_, count);
        offset_ += count;
        return part;
    }

  private:
    std::span<const std::byte> bytes_;
    std::size_t offset_ = 0;
};

}  // namespace parlo

#endif
