#ifndef PARLO_CORE_PIPELINE_RECORDINGCHECK_HPP
#define PARLO_CORE_PIPELINE_RECORDINGCHECK_HPP

#include <cstddef>
#include <span>

namespace parlo {

// Whether a finished recording is worth transcribing: a quarter of a second at least, and louder
// than near-silence, so a stray tap of the shortcut or a muted microphone produces nothing.
class RecordingCheck {
  public:
    enum class Verdict { speech, tooShort, silent };

    static constexpr std::size_t minimumSamples = 4'000;  // 0.25 s at 16 kHz
    static constexpr float silenceLevel = 0.005F;         // root mean square, not above = silence

    static Verdict judge(std::span<const float> samples);
};

}  // namespace parlo

#endif
