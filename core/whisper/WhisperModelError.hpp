#ifndef PARLO_CORE_WHISPER_WHISPERMODELERROR_HPP
#define PARLO_CORE_WHISPER_WHISPERMODELERROR_HPP

#include <stdexcept>
#include <string>

namespace parlo {

// A model file that cannot be used: not a Whisper model, truncated, damaged, or describing sizes
// that do not fit the file. The message says what is wrong and where.
class WhisperModelError : public std::runtime_error {
  public:
    explicit WhisperModelError(const std::string& what)
        : std::runtime_error("invalid Whisper model: " + what) {}
};

}  // namespace parlo

#endif
