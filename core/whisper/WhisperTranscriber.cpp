/*
 * Turns a span of samples into text segments, one window at a time. The log-mel spectrogram is
 * computed once; for each window the encoder output is handed to the decoder, and a window decoder
 * runs at each configured temperature in turn until a result passes the compression and
 * log-probability thresholds. The start sequence (language, task, no-timestamps) is built on the
 * first window and reused. Text tokens of kept windows form a history that prompts later windows.
 * A mutex makes calls on one transcriber run one at a time over its shared pool, math and front
 * end.
 */
#include "core/whisper/WhisperTranscriber.hpp"

#include <random>
#include <utility>

#include "core/whisper/WhisperDecoder.hpp"
#include "core/whisper/WhisperEncoder.hpp"
#include "core/whisper/WindowDecoder.hpp"

namespace parlo {
namespace {

// Valid UTF-8 from raw token bytes: a window can end inside a character, and a model can emit
// any byte sequence; invalid sequences become U+FFFD.
std::string sanitizedUtf8(std::string_view bytes) {
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte's high bits give the sequence length: 0xxxxxxx gives 1, 110xxxxx gives 2,
        // 1110xxxx gives 3 and 11110xxx gives 4; a continuation byte or 0xF8 and above gives 0,
        // which is invalid.
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xe  ? 3
                             : (lead >> 3) == 0x1e ? 4
                                                   : 0;
        bool valid = length > 0 && i + length <= bytes.size();
        // The mask 0x7f >> length keeps the lead's payload bits: 0x1f for two bytes, 0x0f for
        // three and 0x07 for four.
        std::uint32_t code = length == 1 ? lead : lead & (0x7fu >> length);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3fu);
        }
        if (valid && length > 1) {
            // Rejects overlong forms, values above U+10FFFF and surrogates; for example C0 80
            // decodes to 0, which is below 0x80, and is replaced.
            const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
            valid =
                code >= smallest[length] && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
        }
        if (valid) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            // Only one byte is consumed per replacement, so a character cut at the window's end,
            // such as E2 82, becomes two U+FFFD: E2 lacks its third byte, and 82 is a bare
            // continuation byte.
            out += "\xef\xbf\xbd";
            ++i;
        }
    }
    return out;
}

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\n\r");
    if (first == std::string::npos) {
        return "";
    }
    const auto last = text.find_last_not_of(" \t\n\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

WhisperTranscriber::WhisperTranscriber(std::shared_ptr<const WhisperModel> model)
    : WhisperTranscriber(std::move(model), Options{}) {}

WhisperTranscriber::WhisperTranscriber(std::shared_ptr<const WhisperModel> model, Options options)
    : model_(std::move(model)),
      options_(std::move(options)),
      pool_(options_.threads),
      math_(pool_),
      decoderWeights_(*model_, math_),
      frontEnd_(model_->melFilters(), model_->hyperParameters().melBins) {}

std::vector<std::string> WhisperTranscriber::transcribe(std::span<const float> samples) {
    const std::lock_guard lock(mutex_);
    const auto& h = model_->hyperParameters();
    const auto& v = model_->vocabulary();
    WhisperEncoder encoder(*model_, math_);
    WhisperDecoder decoder(*model_, math_, decoderWeights_);
    WindowDecoder windows(*model_, decoder);

    const std::size_t windowFrames = encoder.windowFrames();
    // contentFrames counts only frames from real samples, so with windows of 3000 frames and 4500
    // content frames, the loop encodes windows at seek 0 and 3000.
    const MelSpectrogram mel = frontEnd_.compute(samples, windowFrames * LogMelFrontEnd::kHop);
    const std::size_t contentFrames = samples.size() / LogMelFrontEnd::kHop;
    // When the option is 0, a window may decode up to half the text context.
    const std::size_t maxTokens = options_.maxTokensPerWindow > 0
                                      ? options_.maxTokensPerWindow
                                      : static_cast<std::size_t>(h.textContext) / 2;
    std::mt19937 random(0);  // fixed: the same recording always gives the same text

    std::vector<WhisperToken> start = {v.startOfTranscript};
    std::vector<WhisperToken> history;  // text tokens of the windows kept so far
    std::size_t historyStart = 0;       // conditioning starts here (reset after a noisy window)
    std::vector<std::string> segments;
    for (std::size_t seek = 0; seek < contentFrames; seek += windowFrames) {
        // One window's working memory at a time: the previous window's audio caches go before
        // encoding, the encoder's scratch before decoding.
        decoder.releaseAudio();
        decoder.setAudio(encoder.encode(mel, seek));
        math_.releaseScratch();
        // The start sequence has one token only before the first window, so the language is chosen
        // or detected once and reused for every later window; an English-only model gets only
        // noTimestamps.
        if (start.size() == 1) {
            if (v.multilingual()) {
                auto language = v.languageToken(options_.language);
                start.push_back(language ? *language : windows.detectLanguage());
                start.push_back(v.transcribe);
            }
            start.push_back(v.noTimestamps);
        }

        // For a text context of 448, at most 223 previous tokens are kept, the most recent ones.
        const std::size_t keep = static_cast<std::size_t>(h.textContext) / 2 - 1;
        std::span<const WhisperToken> previous(
            history.begin() + static_cast<std::ptrdiff_t>(historyStart), history.end());
        if (previous.size() > keep) {
            previous = previous.last(keep);
        }
        if (!options_.conditionOnPreviousText) {
            previous = {};
        }

        WindowDecoding result;
        // The loop stops at the first result that passes both thresholds or that looks silent; if
        // every temperature fails, the result from the last temperature in the list is used.
        for (const double temperature : options_.temperatures) {
            result = windows.decode(previous, start, temperature, maxTokens, random);
            const bool failed = result.compressionRatio > options_.compressionRatioThreshold ||
                                result.averageLogProbability < options_.logProbabilityThreshold;
            const bool silent = result.noSpeechProbability > options_.noSpeechThreshold;
            if (!failed || silent) {
                break;
            }
        }
        // Skipping a window is stricter than stopping the retries: it also needs a low average
        // log-probability. A skipped window adds nothing to the history.
        const bool silent = result.noSpeechProbability > options_.noSpeechThreshold &&
                            result.averageLogProbability <= options_.logProbabilityThreshold;
        if (options_.onWindow) {
            options_.onWindow(result, silent);
        }
        if (silent) {
            continue;  // nothing to say for this window
        }
        std::string text = trimmed(sanitizedUtf8(result.text));
        if (!text.empty()) {
            segments.push_back(std::move(text));
        }
        history.insert(history.end(), result.tokens.begin(), result.tokens.end());
        // After a window decoded at a high temperature, the prompt restarts past all tokens so
        // far, including this window's, so later windows are not conditioned on that text.
        if (result.temperature > 0.5) {
            historyStart = history.size();
        }
    }
    return segments;
}

}  // namespace parlo
