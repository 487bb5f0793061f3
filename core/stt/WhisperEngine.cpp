/*
 * Runs Whisper transcription behind the STTEngine interface. pipeline() builds one
 * WhisperTranscriber on first use: it downloads the named model file into the model folder when
 * the file is absent, then loads it, and later calls return the same transcriber. prepare() only
 * drives pipeline() for its progress. transcribe() uses pipeline() with no progress sink and wraps
 * the transcriber's failures as STTError, except cancellation.
 */
#include "core/stt/WhisperEngine.hpp"

#include <system_error>
#include <utility>

#include "core/stt/STTError.hpp"
#include "core/util/CancellationError.hpp"
#include "core/util/XdgPaths.hpp"
#include "core/whisper/WhisperDownloadError.hpp"
#include "core/whisper/WhisperModelCatalog.hpp"
#include "core/whisper/WhisperModelError.hpp"

namespace parlo {

WhisperEngine::WhisperEngine(std::string modelName, const UserDefaults& settings)
    : WhisperEngine(std::move(modelName), settings, Options{}) {}

WhisperEngine::WhisperEngine(std::string modelName, const UserDefaults& settings, Options options)
    : modelName_(std::move(modelName)), settings_(settings), options_(std::move(options)) {}

std::filesystem::path WhisperEngine::modelStorageFolder() {
    return XdgPaths::fromEnvironment().modelFolder();
}

std::string WhisperEngine::joinSegments(const std::vector<std::string>& segments) {
    std::string text;
    // Segments are joined by single spaces: {"hello", "world"} gives "hello world", and no
    // segments give an empty text.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += segments[i];
    }
    return text;
}

WhisperTranscriber& WhisperEngine::pipeline(const ProgressSink& progress) {
    // The lock is held through download and load, so concurrent first callers wait for one
    // pipeline instead of each fetching the file.
    const std::lock_guard lock(mutex_);
    if (pipeline_) {
        if (progress) {
            progress(1.0);
        }
        return *pipeline_;
    }
    std::error_code ignored;  // a real problem shows in the download or the load
    std::filesystem::create_directories(options_.modelFolder, ignored);

    const auto fileName = WhisperModelCatalog::fileNameFor(modelName_);
    // A name the catalog does not know has no file to fetch.
    if (!fileName) {
        throw STTError::modelNotInstalled();
    }
    const auto path = options_.modelFolder / *fileName;
    if (!std::filesystem::exists(path)) {
        const std::string base = settings_.string(WhisperModelCatalog::kBaseURLSetting)
                                     .value_or(std::string(WhisperModelCatalog::kDefaultBaseURL));
        if (!base.starts_with("https://") && !base.starts_with("http://")) {
            throw WhisperDownloadError(
                "the setting whisperModelBaseURL is not an http or https "
                "address: " +
                base);
        }
        ModelDownloader(options_.download)
            .download(WhisperModelCatalog::urlFor(base, *fileName), path, progress);
    } else if (progress) {
        progress(1.0);
    }
    std::shared_ptr<const WhisperModel> model;
    try {
        model = std::make_shared<const WhisperModel>(WhisperModel::load(path));
    } catch (const WhisperModelError&) {
        // A file damaged on disk would fail every time: set it aside so the next attempt fetches
        // a fresh copy, keeping the bytes for whoever wants to look at them.
        std::filesystem::path aside = path.string() + ".damaged";
        // When path.damaged is taken, the loop tries path.damaged-2, path.damaged-3 and so on
        // until a free name turns up; a failed rename is ignored, and the load error is rethrown.
        for (int copy = 2; std::filesystem::exists(aside, ignored); ++copy) {
            aside = path.string() + ".damaged-" + std::to_string(copy);  // keep earlier ones
        }
        std::filesystem::rename(path, aside, ignored);
        throw;
    }
    pipeline_ = std::make_unique<WhisperTranscriber>(std::move(model), options_.transcription);
    return *pipeline_;
}

void WhisperEngine::prepare(const ProgressSink& progress) {
    pipeline(progress);
}

Transcript WhisperEngine::transcribe(std::span<const float> samples) {
    if (samples.empty()) {
        throw STTError::noAudio();
    }
    // pipeline() is called outside the try, so download and model errors reach the caller in their
    // own types rather than as engineFailed.
    WhisperTranscriber& transcriber = pipeline({});
    std::vector<std::string> segments;
    try {
        segments = transcriber.transcribe(samples);
    } catch (const CancellationError&) {
        // Cancellation passes through unchanged, so callers can tell it apart from a failure.
        throw;
    } catch (const std::exception& error) {
        throw STTError::engineFailed(error.what());
    }
    return Transcript{joinSegments(segments), {}};
}

}  // namespace parlo
