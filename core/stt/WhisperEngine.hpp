#ifndef PARLO_CORE_STT_WHISPERENGINE_HPP
#define PARLO_CORE_STT_WHISPERENGINE_HPP

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/settings/UserDefaults.hpp"
#include "core/stt/STTEngine.hpp"
#include "core/whisper/ModelDownloader.hpp"
#include "core/whisper/WhisperTranscriber.hpp"

namespace parlo {

// Transcribes with a Whisper model run on this computer. The model file is downloaded from the
// model hub (or the mirror named by the setting `whisperModelBaseURL`) into the model folder the
// first time it is needed, then loaded once and kept for the engine's life.
class WhisperEngine final : public STTEngine {
  public:
    struct Options {
        std::filesystem::path modelFolder = modelStorageFolder();
        ModelDownloader::Options download;
        WhisperTranscriber::Options transcription;
    };

    // Loads nothing yet. `settings` must outlive the engine.
    WhisperEngine(std::string modelName, const UserDefaults& settings);
    WhisperEngine(std::string modelName, const UserDefaults& settings, Options options);

    // Throws STTError::noAudio for no samples (before touching the disk or the network); the
    // download's WhisperDownloadError or the file's WhisperModelError unchanged; STTError::
    // modelNotInstalled for an identifier that names no model file; engineFailed when the
    // recognizer fails. Downloads and loads the model first when nothing has.
    Transcript transcribe(std::span<const float> samples) override;
    // Downloads (reporting its progress) and loads the model, so that the first dictation does
    // not wait for it. Reports 1.0 at once when the model is already loaded.
    void prepare(const ProgressSink& progress) override;

    const std::string& modelName() const { return modelName_; }
    // <XDG data folder>/org.parlo.Parlo/whisper-models.
    static std::filesystem::path modelStorageFolder();
    // Segment texts joined by single spaces, unchanged otherwise.
    static std::string joinSegments(const std::vector<std::string>& segments);

  private:
    WhisperTranscriber& pipeline(const ProgressSink& progress);

    const std::string modelName_;
    const UserDefaults& settings_;
    const Options options_;
    std::mutex mutex_;  // guards the creation of the pipeline: one per engine
    std::unique_ptr<WhisperTranscriber> pipeline_;
};

}  // namespace parlo

#endif
