#ifndef PARLO_CORE_TRANSCRIBE_MEDIASOURCE_HPP
#define PARLO_CORE_TRANSCRIBE_MEDIASOURCE_HPP

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/util/UniqueFd.hpp"

struct AVIOContext;

namespace parlo {

// The bytes of one local file for FFmpeg, read through a descriptor of our own instead of
// FFmpeg's protocols: a name can never reach the network, a program or another file. The file
// is opened without blocking, so a FIFO nobody writes to cannot hold the open, and every read
// waits at most the stall limit for its first byte; after that the source stays stalled.
class MediaSource {
  public:
    // Throws FileTranscribeError::unreadable with the system's reason when `file` cannot be
    // opened or is a folder.
    MediaSource(const std::filesystem::path& file, std::chrono::milliseconds stallLimit);
    ~MediaSource();
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    AVIOContext* io() const noexcept { return io_.get(); }
    // True once a read gave up waiting; every later read fails at once.
    bool stalled() const noexcept { return stalled_; }
    // For FFmpeg's interrupt callback, which its own loops poll: no byte for the stall limit.
    bool waitedTooLong() const;

  private:
    struct IoFree {
        void operator()(AVIOContext* io) const;
    };

    static int read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);
    int readSome(std::uint8_t* buffer, int size);

    UniqueFd fd_;
    bool regular_ = false;
    std::int64_t fileSize_ = -1;
    std::chrono::milliseconds stallLimit_;
    std::chrono::steady_clock::time_point lastProgress_;
    bool stalled_ = false;
    std::unique_ptr<AVIOContext, IoFree> io_;
};

}  // namespace parlo

#endif
