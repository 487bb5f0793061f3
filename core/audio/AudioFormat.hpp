#ifndef PARLO_CORE_AUDIO_AUDIOFORMAT_HPP
#define PARLO_CORE_AUDIO_AUDIOFORMAT_HPP

namespace parlo {

// The layout of the interleaved 32-bit float fragments an audio input delivers.
struct AudioFormat {
    double sampleRate = 16'000.0;
    int channels = 1;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

}  // namespace parlo

#endif
