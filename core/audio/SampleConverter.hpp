#ifndef PARLO_CORE_AUDIO_SAMPLECONVERTER_HPP
#define PARLO_CORE_AUDIO_SAMPLECONVERTER_HPP

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/audio/AudioFormat.hpp"

struct SwrContext;

namespace parlo {

// Turns an input's interleaved float fragments into mono floats at the target rate. One converter
// serves every fragment of a recording, so the resampler's filter runs on across fragments. Used
// by the audio thread alone.
class SampleConverter {
  public:
    // Throws AudioCaptureError::converterUnavailable when there is no conversion from `input`.
    SampleConverter(AudioFormat input, double targetSampleRate);
    ~SampleConverter();
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;

    // True when the input already is the target format, so fragments can be used as they are.
    bool isPassthrough() const { return resampler_ == nullptr; }

    // The converted samples of one fragment; may be fewer than the ratio says while the filter
    // fills, and is empty when the fragment cannot be converted.
    std::vector<float> convert(std::span<const float> interleaved);

    // Room, in frames, for the output of one fragment: the frames the rate ratio gives plus 32
    // for the filter, but never less than the input's own frame count.
    static std::uint32_t outputCapacity(double targetSampleRate, std::uint32_t inputFrames,
                                        double inputSampleRate);

  private:
    struct SwrFree {
        void operator()(SwrContext* context) const;
    };

    AudioFormat input_;
    double targetSampleRate_;
    std::unique_ptr<SwrContext, SwrFree> resampler_;
};

}  // namespace parlo

#endif
