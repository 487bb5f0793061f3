#include "core/app/LevelRelay.hpp"

namespace parlo {

void LevelRelay::run(std::stop_token stop) {
    Channel<float>& levels = capture_.levelStream();
    // The capture's stream never closes; a stop request wakes the wait with one more value.
    const std::stop_callback wake(stop, [&levels] { levels.send(0.0F); });
    while (const auto level = levels.next()) {
        if (stop.stop_requested()) {
            return;
        }
        relay(*level);
    }
}

void LevelRelay::relay(float level) {
    indicator_.withOpenRecording([&](RecordingIndicator& indicator) {
        properties_.modify([&](AppStateEdit& edit) { edit.setLevel(level); });
        indicator.showRecording(level);
    });
}

}  // namespace parlo
