#ifndef PARLO_CORE_WHISPER_MODELDOWNLOADER_HPP
#define PARLO_CORE_WHISPER_MODELDOWNLOADER_HPP

#include <filesystem>
#include <string>

#include "core/util/ProgressSink.hpp"

namespace parlo {

// Downloads a Whisper model file with libcurl. The bytes go to `<target>.part`; an interrupted
// transfer resumes from what the part file holds (a Range request), in the same call and in
// later ones. When the server announces the file's SHA-256 (the hub does, as the X-Linked-Etag
// of the resolve URL's redirect, or as the ETag of a file it serves itself) the file must match
// it; then it must load as a Whisper model; only then is it renamed to `target`. A file that
// fails a check is deleted, so nothing at `target` is ever anything but a checked model.
class ModelDownloader {
  public:
    struct Options {
        long lowSpeedSeconds = 30;  // a transfer slower than 1 byte/s for this long has stalled
        long connectSeconds = 30;
        int attempts = 3;  // transfers per call; a cut or stalled one is resumed
    };

    ModelDownloader();
    explicit ModelDownloader(Options options);

    // Reports fractions 0…1 (never decreasing, 1 at the end). Throws WhisperDownloadError.
    // Another downloader of the same target (this process or another) waits for this one.
    void download(const std::string& url, const std::filesystem::path& target,
                  const ProgressSink& progress) const;

  private:
    Options options_;
};

}  // namespace parlo

#endif
