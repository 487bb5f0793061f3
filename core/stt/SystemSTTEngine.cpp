/*
 * Serves transcriptions from one cached PocketSphinxDecoder. Each transcribe() or prepare() takes
 * the mutex and asks decoderLocked() for a decoder matching the current setting. decoderLocked()
 * checks the files, has the child process vet a new folder, and only then loads the model here.
 */
#include "core/stt/SystemSTTEngine.hpp"

#include <string>
#include <utility>

#include "core/settings/UserDefaults.hpp"
#include "core/stt/PocketSphinxDecoder.hpp"
#include "core/stt/STTError.hpp"
#include "core/util/Logger.hpp"

namespace parlo {

SystemSTTEngine::SystemSTTEngine(const UserDefaults& settings, Logger& logger,
                                 std::filesystem::path modelChecker)
    : settings_(settings), logger_(logger), check_(std::move(modelChecker)) {}

SystemSTTEngine::~SystemSTTEngine() = default;

std::filesystem::path SystemSTTEngine::modelPath() const {
    return modelPath(settings_);
}

bool SystemSTTEngine::isModelInstalled(const std::filesystem::path& folder) {
    return PocketSphinxDecoder::isInstalled(folder);
}

std::filesystem::path SystemSTTEngine::modelPath(const UserDefaults& settings) {
    const std::optional<std::string> configured = settings.string(modelPathKey);
    // An empty string counts as unset, so clearing the setting returns to the default folder.
    if (configured && !configured->empty()) {
        return *configured;
    }
    return std::filesystem::path(defaultModelPath);
}

Transcript SystemSTTEngine::transcribe(std::span<const float> samples) {
    // This is checked before the lock, so an empty recording never loads a model.
    if (samples.empty()) {
        throw STTError::noAudio();
    }
    const std::lock_guard lock(mutex_);
    return {decoderLocked().decode(samples), {}};
}

void SystemSTTEngine::prepare(const ProgressSink& progress) {
    {
        const std::lock_guard lock(mutex_);
        decoderLocked();
    }
    if (progress) {
        progress(1.0);
    }
}

PocketSphinxDecoder& SystemSTTEngine::decoderLocked() {
    const std::filesystem::path folder = modelPath();
    if (!PocketSphinxDecoder::isInstalled(folder)) {
        // Dropping the old decoder means a reinstalled model is loaded anew rather than reused.
        decoder_.reset();
        logger_.log("Speech model not found in " + folder.string() + " — install the " +
                    std::string(modelPackage) + " package");
        throw STTError::modelNotInstalled();
    }
    if (!decoder_ || decoder_->folder() != folder) {
        decoder_.reset();
        // check_ reruns the child only when the model files changed, so a damaged model fails
        // quickly on repeated calls.
        if (const auto problem = check_.problem(folder)) {
            logger_.log(*problem);
            throw STTError::modelDamaged(*problem);
        }
        decoder_ = std::make_unique<PocketSphinxDecoder>(folder);
    }
    return *decoder_;
}

}  // namespace parlo
