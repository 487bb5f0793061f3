#ifndef PARLO_CORE_STT_SYSTEMSTTENGINE_HPP
#define PARLO_CORE_STT_SYSTEMSTTENGINE_HPP

#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/stt/STTEngine.hpp"
#include "core/stt/SpeechModelCheck.hpp"

namespace parlo {

class Logger;
class PocketSphinxDecoder;
class UserDefaults;

// The default speech engine: offline US-English recognition with PocketSphinx and the model of
// Debian's pocketsphinx-en-us package, which is all there is to install. The setting
// `pocketsphinxModelPath` points at another model folder of the same layout.
//
// Loading the model takes far longer than decoding a recording, so one decoder is kept, made by
// prepare() or the first transcription, and remade when the model folder changes. Calls from
// several threads take turns on it. A model is loaded here only after a child process loaded it
// (SpeechModelCheck), since a damaged one can end the process that loads it.
class SystemSTTEngine final : public STTEngine {
  public:
    static constexpr std::string_view modelPathKey = "pocketsphinxModelPath";
    static constexpr std::string_view defaultModelPath = "/usr/share/pocketsphinx/model/en-us";
    static constexpr std::string_view modelPackage = "pocketsphinx-en-us";

    // `settings` and `logger` must outlive the engine. `modelChecker` is the program that answers
    // `--check-speech-model FOLDER` (the parlo executable: /proc/self/exe).
    SystemSTTEngine(const UserDefaults& settings, Logger& logger,
                    std::filesystem::path modelChecker);
    ~SystemSTTEngine() override;
    SystemSTTEngine(const SystemSTTEngine&) = delete;
    SystemSTTEngine& operator=(const SystemSTTEngine&) = delete;

    // Throws STTError: noAudio for no samples (before anything else), modelNotInstalled when the
    // model files are missing, modelDamaged (naming the file) when the model does not load,
    // engineFailed when PocketSphinx fails otherwise. The words come without
    // timings.
    Transcript transcribe(std::span<const float> samples) override;
    // Loads the model and reports 1.0; throws STTError::modelNotInstalled, reporting nothing,
    // when its files are missing, and STTError::modelDamaged when they do not load.
    void prepare(const ProgressSink& progress) override;

    // The model folder in use now: the setting when it holds a non-empty text, else the default.
    std::filesystem::path modelPath() const;
    static std::filesystem::path modelPath(const UserDefaults& settings);
    // Whether that folder holds the model's files.
    static bool isModelInstalled(const std::filesystem::path& folder);

  private:
    // With mutex_ held: the decoder for the current model folder.
    PocketSphinxDecoder& decoderLocked();

    const UserDefaults& settings_;
    Logger& logger_;
    std::mutex mutex_;
    SpeechModelCheck check_;  // with mutex_ held
    std::unique_ptr<PocketSphinxDecoder> decoder_;
};

}  // namespace parlo

#endif
