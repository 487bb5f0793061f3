#ifndef PARLO_CORE_WHISPER_MELSPECTROGRAM_HPP
#define PARLO_CORE_WHISPER_MELSPECTROGRAM_HPP

#include <cstddef>
#include <vector>

namespace parlo {

// Log-mel features: `bins` rows of `frames` values each, one frame per 10 ms.
struct MelSpectrogram {
    int bins = 0;
    std::size_t frames = 0;
    std::vector<float> values;  // bins × frames, row after row

    float at(int bin, std::size_t frame) const {
        return values[static_cast<std::size_t>(bin) * frames + frame];
    }
};

}  // namespace parlo

#endif
