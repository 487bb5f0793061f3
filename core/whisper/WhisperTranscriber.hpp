#ifndef PARLO_CORE_WHISPER_WHISPERTRANSCRIBER_HPP
#define PARLO_CORE_WHISPER_WHISPERTRANSCRIBER_HPP

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/whisper/DecoderWeights.hpp"
#include "core/whisper/LinearAlgebra.hpp"
#include "core/whisper/LogMelFrontEnd.hpp"
#include "core/whisper/ThreadPool.hpp"
#include "core/whisper/WhisperModel.hpp"
#include "core/whisper/WindowDecoding.hpp"

namespace parlo {

// Parlo's Whisper recognizer for a loaded model: cuts the recording into windows (30 s for the
// published models), encodes each, and decodes its text without timestamps, falling back to
// higher temperatures when a window's text looks failed (it compresses too well, or its tokens
// are unlikely) unless the window looks silent. Each window with text gives one segment.
class WhisperTranscriber {
  public:
    struct Options {
        std::string language;  // a language code; empty = detect it (multilingual models)
        std::vector<double> temperatures{0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
        double compressionRatioThreshold = 2.4;
        double logProbabilityThreshold = -1.0;
        double noSpeechThreshold = 0.6;
        bool conditionOnPreviousText = true;
        std::size_t maxTokensPerWindow = 0;  // 0 = half the text context (224)
        std::size_t threads = 0;             // 0 = one per processor
        // Told about every window's final decoding and whether it was dropped as silence.
        std::function<void(const WindowDecoding&, bool silent)> onWindow;
    };

    explicit WhisperTranscriber(std::shared_ptr<const WhisperModel> model);
    WhisperTranscriber(std::shared_ptr<const WhisperModel> model, Options options);

    // The text of each window that had any, in order, with surrounding blanks removed. One
    // transcription runs at a time; concurrent callers wait their turn.
    std::vector<std::string> transcribe(std::span<const float> samples);

    const WhisperModel& model() const { return *model_; }

  private:
    std::shared_ptr<const WhisperModel> model_;
    Options options_;
    std::mutex mutex_;
    ThreadPool pool_;
    LinearAlgebra math_;
    DecoderWeights decoderWeights_;  // prepared once per model: copies for the fastest kernels
    LogMelFrontEnd frontEnd_;
};

}  // namespace parlo

#endif
