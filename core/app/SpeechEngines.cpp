/*
 * Returns the engine the settings name at each call, creating it lazily under the mutex and
 * reusing it until the Whisper model setting changes.
 */
#include "core/app/SpeechEngines.hpp"

namespace parlo {

bool SpeechEngines::selectsWhisper(const UserDefaults& settings) {
    return settings.string(engineKey) == whisperValue;
}

std::string SpeechEngines::whisperModel(const UserDefaults& settings) {
    return settings.string(whisperModelKey).value_or(std::string(defaultWhisperModel));
}

std::shared_ptr<STTEngine> SpeechEngines::current() {
    const bool whisper = selectsWhisper(settings_);
    // The settings are read before locking, so the mutex guards only the cached engines. Switching
    // the model from A to B and back to A makes a new engine each time, since only one Whisper
    // engine is cached.
    const std::string model = whisper ? whisperModel(settings_) : std::string();
    const std::lock_guard lock(mutex_);
    if (whisper) {
        if (!whisper_ || whisperModel_ != model) {
            whisper_ = makers_.whisper(model);
            whisperModel_ = model;
        }
        return whisper_;
    }
    if (!system_) {
        system_ = makers_.system();
    }
    return system_;
}

}  // namespace parlo
