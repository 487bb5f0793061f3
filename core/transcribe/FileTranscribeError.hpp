#ifndef PARLO_CORE_TRANSCRIBE_FILETRANSCRIBEERROR_HPP
#define PARLO_CORE_TRANSCRIBE_FILETRANSCRIBEERROR_HPP

#include <string>
#include <utility>

#include "core/util/CaseError.hpp"

namespace parlo {

enum class FileTranscribeErrorKind { unreadable, noAudioTrack };

// A media file could not be decoded. Equal when the cases, and for unreadable the reasons, are.
class FileTranscribeError final : public CaseError<FileTranscribeErrorKind> {
  public:
    using Kind = FileTranscribeErrorKind;

    // The file could not be opened or read; `reason` is the decoder's own technical message.
    static FileTranscribeError unreadable(std::string reason) {
        return {Kind::unreadable, "unreadable", std::move(reason)};
    }
    static FileTranscribeError noAudioTrack() { return {Kind::noAudioTrack, "noAudioTrack"}; }

  private:
    using CaseError::CaseError;
};

}  // namespace parlo

#endif
