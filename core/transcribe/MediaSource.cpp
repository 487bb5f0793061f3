/*
 * Feeds a file's bytes to FFmpeg through an AVIOContext whose read and seek callbacks use a
 * descriptor opened here. Each read first polls for data up to the stall limit; a timed-out poll
 * marks the source stalled, and every later read returns AVERROR_EXIT at once. Only regular files
 * get seek and a size. lastProgress_, set on each successful read, lets waitedTooLong answer
 * FFmpeg's interrupt callback.
 */
#include "core/transcribe/MediaSource.hpp"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include "core/transcribe/FileTranscribeError.hpp"

namespace parlo {

namespace {

constexpr int kBufferSize = 64 * 1024;

// Renders errno through av_strerror so system failures read like FFmpeg's own messages.
FileTranscribeError systemError(int error) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(AVERROR(error), text.data(), text.size());
    return FileTranscribeError::unreadable(text.data());
}

}  // namespace

void MediaSource::IoFree::operator()(AVIOContext* io) const {
    av_freep(&io->buffer);  // FFmpeg may have replaced the buffer it was given
    avio_context_free(&io);
}

MediaSource::MediaSource(const std::filesystem::path& file, std::chrono::milliseconds stallLimit)
    : fd_(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
      stallLimit_(stallLimit),
      lastProgress_(std::chrono::steady_clock::now()) {
    if (!fd_) {
        throw systemError(errno);
    }
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) {
        throw systemError(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        throw systemError(EISDIR);
    }
    // Pipes, FIFOs and devices report size -1 and get no seek callback, so FFmpeg reads them only
    // forward.
    regular_ = S_ISREG(info.st_mode);
    fileSize_ = regular_ ? info.st_size : -1;

    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer == nullptr) {
        throw systemError(ENOMEM);
    }
    io_.reset(avio_alloc_context(buffer, kBufferSize, 0, this, &MediaSource::read, nullptr,
                                 regular_ ? &MediaSource::seek : nullptr));
    // The context never took the buffer, so it is freed here.
    if (!io_) {
        av_free(buffer);
        throw systemError(ENOMEM);
    }
    io_->seekable = regular_ ? AVIO_SEEKABLE_NORMAL : 0;
}

MediaSource::~MediaSource() = default;

bool MediaSource::waitedTooLong() const {
    return stalled_ || std::chrono::steady_clock::now() - lastProgress_ > stallLimit_;
}

int MediaSource::read(void* opaque, std::uint8_t* buffer, int size) {
    return static_cast<MediaSource*>(opaque)->readSome(buffer, size);
}

int MediaSource::readSome(std::uint8_t* buffer, int size) {
    if (stalled_) {
        return AVERROR_EXIT;
    }
    // A FIFO without a writer reads as its end at once, so wait for data (or a writer's close)
    // first; a regular file is always ready.
    const auto deadline = std::chrono::steady_clock::now() + stallLimit_;
    for (;;) {
        pollfd ready{fd_.get(), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int polled =
            ::poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled < 0) {
            return AVERROR(errno);
        }
        if (polled == 0) {
            stalled_ = true;
            return AVERROR_EXIT;
        }
        const ssize_t got = ::read(fd_.get(), buffer, static_cast<std::size_t>(size));
        // A nonblocking read can still find nothing after a ready poll; poll again.
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got < 0) {
            return AVERROR(errno);
        }
        // End of file, or a FIFO whose writer closed.
        if (got == 0) {
            return AVERROR_EOF;
        }
        lastProgress_ = std::chrono::steady_clock::now();
        return static_cast<int>(got);
    }
}

std::int64_t MediaSource::seek(void* opaque, std::int64_t offset, int whence) {
    const auto* source = static_cast<MediaSource*>(opaque);
    // AVSEEK_SIZE asks only for the size; AVSEEK_FORCE is stripped because lseek does not know it.
    if ((whence & AVSEEK_SIZE) != 0) {
        return source->fileSize_;
    }
    const off_t position = ::lseek(source->fd_.get(), offset, whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : position;
}

}  // namespace parlo
