/*
 * Defines the two ways bringing the audio input up can fail, as kinds of a CaseError, each made by
 * a factory that pairs the kind with its own name as the message.
 */
#ifndef PARLO_CORE_AUDIO_AUDIOCAPTUREERROR_HPP
#define PARLO_CORE_AUDIO_AUDIOCAPTUREERROR_HPP

#include "core/util/CaseError.hpp"

namespace parlo {

enum class AudioCaptureErrorKind { converterUnavailable, startTimedOut };

// The audio input could not be brought up.
class AudioCaptureError final : public CaseError<AudioCaptureErrorKind> {
  public:
    using Kind = AudioCaptureErrorKind;

    static AudioCaptureError converterUnavailable() {
        return {Kind::converterUnavailable, "converterUnavailable"};
    }
    // AudioCapture raises this when runWithStartTimeout's deadline passes before the input is up.
    static AudioCaptureError startTimedOut() { return {Kind::startTimedOut, "startTimedOut"}; }

  private:
    using CaseError::CaseError;
};

}  // namespace parlo

#endif
