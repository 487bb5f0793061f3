#ifndef PARLO_CORE_WHISPER_MAPPEDFILE_HPP
#define PARLO_CORE_WHISPER_MAPPEDFILE_HPP

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

namespace parlo {

// A whole file read into read-only memory of its own, freed with the object. The memory asks for
// huge pages: decoding a token streams through a model's weights, and with 4 KB pages each new
// page costs a translation the 2 MB pages spare (a decoder step about 15 % faster). The bytes
// stay at the same address when the object is moved, so views into them survive a move.
class MappedFile {
  public:
    // Throws std::system_error naming the path when the file cannot be opened or read.
    explicit MappedFile(const std::filesystem::path& path);

    std::span<const std::byte> bytes() const { return {mapping_.get(), size_}; }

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
