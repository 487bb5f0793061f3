#include "core/pipeline/RecordingCheck.hpp"

#include "core/audio/AudioCapture.hpp"

namespace parlo {

RecordingCheck::Verdict RecordingCheck::judge(std::span<const float> samples) {
    if (samples.size() < minimumSamples) {
        return Verdict::tooShort;
    }
    // The same single-precision level the capture publishes while recording.
    if (!(AudioCapture::level(samples) > silenceLevel)) {
        return Verdict::silent;
    }
    return Verdict::speech;
}

}  // namespace parlo
