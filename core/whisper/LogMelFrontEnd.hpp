#ifndef PARLO_CORE_WHISPER_LOGMELFRONTEND_HPP
#define PARLO_CORE_WHISPER_LOGMELFRONTEND_HPP

#include <cstddef>
#include <span>
#include <vector>

#include "core/whisper/MelSpectrogram.hpp"

namespace parlo {

// Whisper's audio features: 16 kHz samples, a 25 ms periodic Hann window (400 samples) every
// 10 ms (160 samples) with reflected edges, the power spectrum of each window, the model's mel
// filters, log10 (floored at 1e-10), everything below the loudest value minus 8 raised to it,
// then (x + 4) / 4.
class LogMelFrontEnd {
  public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kWindow = 400;
    static constexpr int kHop = 160;
    static constexpr int kFrequencies = kWindow / 2 + 1;

    // `filters`: bins rows of kFrequencies weights.
    LogMelFrontEnd(std::span<const float> filters, int bins);

    // Features of `samples` followed by `paddingSamples` zeros: (samples + padding) / 160 frames.
    MelSpectrogram compute(std::span<const float> samples, std::size_t paddingSamples) const;

  private:
    std::vector<float> filters_;  // kFrequencies × bins, transposed for the product
    std::vector<float> basis_;    // kWindow × 2·kFrequencies: windowed cosines, then sines
    int bins_;
};

}  // namespace parlo

#endif
