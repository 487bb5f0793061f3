/*
 * Decodes a single window. It builds the prompt, runs it through the decoder once, and takes two
 * rows of logits from that pass: one gives the no-speech probability, the other the first token.
 * Each later token then takes one incremental decoder call. The token is chosen greedily, or
 * sampled at the given temperature, after suppression. The text, average log-probability and
 * compression ratio come from the tokens collected.
 */
#include "core/whisper/WindowDecoder.hpp"

#include <algorithm>
#include <cmath>

#include "core/whisper/CompressionRatio.hpp"

namespace parlo {
namespace {

// log(softmax(logits))[token], computed stably; minus infinity entries contribute nothing.
double logProbability(std::span<const float> logits, WhisperToken token) {
    // Subtracts the maximum before exponentiating and sums in double, so large logits do not
    // overflow.
    const float top = *std::max_element(logits.begin(), logits.end());
    double sum = 0.0;
    for (const float v : logits) {
        sum += std::exp(static_cast<double>(v) - top);
    }
    return static_cast<double>(logits[static_cast<std::size_t>(token)]) - top - std::log(sum);
}

WhisperToken argmax(std::span<const float> logits) {
    return static_cast<WhisperToken>(std::max_element(logits.begin(), logits.end()) -
                                     logits.begin());
}

// Each weight is exp((logit − max) / T); discrete_distribution normalizes them. For example, at T
// = 0.5 a logit 1 below another gets e^−2 of its weight. Suppressed (−∞) logits get zero weight.
WhisperToken sample(std::span<const float> logits, double temperature, std::mt19937& random) {
    const float top = *std::max_element(logits.begin(), logits.end());
    std::vector<double> weights(logits.size());
    for (std::size_t i = 0; i < logits.size(); ++i) {
        weights[i] = std::exp((static_cast<double>(logits[i]) - top) / temperature);
    }
    std::discrete_distribution<WhisperToken> pick(weights.begin(), weights.end());
    return pick(random);
}

}  // namespace

WindowDecoder::WindowDecoder(const WhisperModel& model, WhisperDecoder& decoder)
    : model_(model), decoder_(decoder), suppression_(model.vocabulary()) {}

// Resets the decoder and feeds start-of-transcript alone. The argmax is taken only over the
// language-token range, so it always returns a language token.
WhisperToken WindowDecoder::detectLanguage() {
    const auto& v = model_.vocabulary();
    decoder_.reset();
    const WhisperToken start[] = {v.startOfTranscript};
    const std::size_t row[] = {0};
    const auto logits = decoder_.decode(start, row).front();
    const auto first = logits.begin() + v.firstLanguage;
    return v.firstLanguage +
           static_cast<WhisperToken>(std::max_element(first, first + v.languageCount()) - first);
}

WindowDecoding WindowDecoder::decode(std::span<const WhisperToken> previous,
                                     std::span<const WhisperToken> start, double temperature,
                                     std::size_t maxTokens, std::mt19937& random) {
    const auto& v = model_.vocabulary();
    std::vector<WhisperToken> prompt;
    // Earlier text is marked with start-of-previous and goes before the start sequence.
    if (!previous.empty()) {
        prompt.push_back(v.startOfPrevious);
        prompt.insert(prompt.end(), previous.begin(), previous.end());
    }
    const std::size_t startIndex = prompt.size();
    prompt.insert(prompt.end(), start.begin(), start.end());
    const auto context = static_cast<std::size_t>(model_.hyperParameters().textContext);
    // Caps generation at the room left in the text context. For example, a context of 448 with a
    // 230-token prompt allows at most 218 tokens, and a full prompt allows none.
    maxTokens = std::min(maxTokens, context > prompt.size() ? context - prompt.size() : 0);

    decoder_.reset();
    // Asks for two rows: the start-of-transcript position, read for the no-speech probability, and
    // the last prompt position, which predicts the first token.
    const std::size_t rows[] = {startIndex, prompt.size() - 1};
    auto logits = decoder_.decode(prompt, rows);

    WindowDecoding result;
    result.temperature = temperature;
    {
        const auto& atStart = logits[0];
        const float top = *std::max_element(atStart.begin(), atStart.end());
        double sum = 0.0;
        for (const float l : atStart) {
            sum += std::exp(static_cast<double>(l) - top);
        }
        result.noSpeechProbability =
            std::exp(static_cast<double>(atStart[static_cast<std::size_t>(v.noSpeech)]) - top) /
            sum;
    }
    std::vector<float> current = std::move(logits[1]);
    double sumLogProbability = 0.0;
    for (std::size_t step = 0; step < maxTokens; ++step) {
        // The second argument tells suppression whether this is the first sampled token.
        suppression_.apply(current, step == 0);
        const WhisperToken token =
            temperature > 0.0 ? sample(current, temperature, random) : argmax(current);
        // End-of-text's own log-probability is added too, which is why the average divides by the
        // token count plus one.
        sumLogProbability += logProbability(current, token);
        if (token == v.endOfText) {
            break;
        }
        result.tokens.push_back(token);
        // Stops before another decoder call whose logits would go unused.
        if (step + 1 == maxTokens) {
            break;
        }
        const WhisperToken next[] = {token};
        const std::size_t row[] = {0};
        current = std::move(decoder_.decode(next, row).front());
    }
    for (const WhisperToken t : result.tokens) {
        result.text += v.bytesOf(t);
    }
    // For example, 9 tokens and an end-of-text with total log-probability −5.0 give −0.5. With
    // maxTokens 0, the result is 0.
    result.averageLogProbability =
        sumLogProbability / static_cast<double>(result.tokens.size() + 1);
    result.compressionRatio = compressionRatio(result.text);
    return result;
}

}  // namespace parlo
