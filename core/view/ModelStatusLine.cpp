/*
 * Picks one status line in priority order: nothing once the model is ready, then the download
 * percentage, then a wait message that depends on the selected engine.
 */
#include "core/view/ModelStatusLine.hpp"

#include <cmath>

namespace parlo {

std::string modelStatusLine(bool modelReady, std::optional<double> progress, bool whisperSelected) {
    if (modelReady) {
        return {};
    }
    if (progress) {
        // A progress of 0.456 rounds to 46%; a NaN or infinite progress shows 0% rather than
        // converting a non-finite value to an integer.
        const double percent = std::isfinite(*progress) ? std::round(*progress * 100.0) : 0.0;
        return "Downloading model… " + std::to_string(static_cast<long long>(percent)) + "%";
    }
    if (whisperSelected) {
        return "The Whisper model downloads on first use";
    }
    return "Preparing speech model…";
}

}  // namespace parlo
