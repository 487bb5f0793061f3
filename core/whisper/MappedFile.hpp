#ifndef PARLO_CORE_WHISPER_MAPPEDFILE_HPP
#define PARLO_CORE_WHISPER_MAPPEDFILE_HPP

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

namespace parlo {

// A whole file mapped read-only into memory, unmapped with the object. The bytes stay at the same
// address when the object is moved, so views into them survive a move.
class MappedFile {
  public:
    // Throws std::system_error naming the path when the file cannot be opened or mapped.
    explicit MappedFile(const std::filesystem::path& path);

    std::span<const std::byte> bytes() const { return {mapping_.get(), size_}; }
    // Hands the whole pages within `range` (a part of bytes()) back to the system: memory the
    // process no longer counts, read from the file again if touched.
    void releasePages(std::span<const std::byte> range) const;

  private:
    struct Unmap {
        std::size_t length;
        void operator()(std::byte* address) const;
    };

    std::size_t size_ = 0;
    std::unique_ptr<std::byte, Unmap> mapping_;
};

}  // namespace parlo

#endif
