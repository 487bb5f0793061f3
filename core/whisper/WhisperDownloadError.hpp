#ifndef PARLO_CORE_WHISPER_WHISPERDOWNLOADERROR_HPP
#define PARLO_CORE_WHISPER_WHISPERDOWNLOADERROR_HPP

#include <stdexcept>
#include <string>

namespace parlo {

// A model download that did not produce a usable model file: the server refused it, the
// connection failed or stalled, the checksum did not match, or the file is not a model.
class WhisperDownloadError : public std::runtime_error {
  public:
    explicit WhisperDownloadError(const std::string& what)
        : std::runtime_error("Whisper model download failed: " + what) {}
};

}  // namespace parlo

#endif
