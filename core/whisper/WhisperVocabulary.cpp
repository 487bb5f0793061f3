/*
 * Gives each special token its number from the vocabulary size alone, and keeps the listed text
 * tokens' bytes for two lookups: from a number to its bytes, and from bytes back to a number. The
 * constructor first picks the end-of-text number. It then lays out start-of-transcript, the
 * language tokens, the six fixed specials and the timestamps after it, in that order. After that
 * it packs the text bytes into one string with offsets and sorts a permutation of token numbers by
 * those bytes. find() relies on that sort.
 */
#include "core/whisper/WhisperVocabulary.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

#include "core/whisper/WhisperModelError.hpp"

namespace parlo {
namespace {

// The language tokens' order, as the models were trained.
constexpr std::array<std::string_view, 100> kLanguageCodes = {
    "en", "zh", "de", "es", "ru", "ko", "fr", "ja", "pt",  "tr", "pl", "ca", "nl", "ar", "sv",
    "it", "id", "hi", "fi", "vi", "he", "uk", "el", "ms",  "cs", "ro", "da", "hu", "ta", "no",
    "th", "ur", "hr", "bg", "lt", "la", "mi", "ml", "cy",  "sk", "te", "fa", "lv", "bn", "sr",
    "az", "sl", "kn", "et", "mk", "br", "eu", "is", "hy",  "ne", "mn", "bs", "kk", "sq", "sw",
    "gl", "mr", "pa", "si", "km", "sn", "yo", "so", "af",  "oc", "ka", "be", "tg", "sd", "gu",
    "am", "yi", "lo", "uz", "fo", "ht", "ps", "tk", "nn",  "mt", "sa", "lb", "my", "bo", "tl",
    "mg", "as", "tt", "ln", "ha", "ba", "jw", "su", "haw", "yue"};

constexpr std::int32_t kEnglishOnlySize = 51864;
constexpr std::int32_t kSpecialsAfterLanguages = 6;  // translate … no-timestamps

}  // namespace

WhisperVocabulary::WhisperVocabulary(std::span<const std::string_view> fileTokens,
                                     std::int32_t size)
    : size_(size) {
    // Example: 51865 tokens gives end-of-text 50257, and 51865 − 50257 − 2 − 6 − 1501 = 99
    // languages; 51866 gives 100. The −2 removes end-of-text and start-of-transcript themselves.
    if (size_ == kEnglishOnlySize) {
        endOfText = 50256;
    } else if (size_ > kEnglishOnlySize) {
        endOfText = 50257;
    } else {
        // For any other size, every listed string counts as a text token, so end-of-text comes
        // right after the last listed one.
        endOfText = static_cast<WhisperToken>(fileTokens.size());
    }
    const std::int64_t languages =
        std::int64_t{size_} - endOfText - 2 - kSpecialsAfterLanguages - kTimestampCount;
    // Rejects a vocabulary with no text tokens, or one too small for the specials and the 1501
    // timestamps.
    if (endOfText < 1 || languages < 0) {
        throw WhisperModelError("a vocabulary of " + std::to_string(size_) + " tokens with " +
                                std::to_string(endOfText) +
                                " text tokens has no room for the special tokens");
    }
    languageCount_ = static_cast<std::int32_t>(languages);
    // The English-only size still reserves 99 language slots (51864 − 50256 − 2 − 6 − 1501), yet
    // it is never reported as multilingual.
    multilingual_ = size_ != kEnglishOnlySize && languageCount_ > 0;

    startOfTranscript = endOfText + 1;
    firstLanguage = startOfTranscript + 1;
    translate = firstLanguage + languageCount_;
    transcribe = translate + 1;
    startOfLm = transcribe + 1;
    startOfPrevious = startOfLm + 1;
    noSpeech = startOfPrevious + 1;
    noTimestamps = noSpeech + 1;
    firstTimestamp = noTimestamps + 1;

    // Names of special tokens beyond the text tokens are unused.
    const auto text =
        fileTokens.first(std::min(fileTokens.size(), static_cast<std::size_t>(endOfText)));
    std::size_t total = 0;
    for (const auto token : text) {
        total += token.size();
    }
    // Offsets are stored as uint32, so the packed text must fit that range.
    if (total > UINT32_MAX) {
        throw WhisperModelError("the vocabulary holds more than 4 GB of text");
    }
    bytes_.reserve(total);
    starts_.reserve(text.size() + 1);
    for (const auto token : text) {
        starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
        bytes_ += token;
    }
    // The extra end offset lets bytesOf take the length of every token, including the last, as
    // starts_[i+1] − starts_[i].
    starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));

    byBytes_.resize(text.size());
    std::iota(byBytes_.begin(), byBytes_.end(), WhisperToken{0});
    // Equal bytes keep their order, so find() gives the first token that has them.
    std::stable_sort(byBytes_.begin(), byBytes_.end(),
                     [this](WhisperToken a, WhisperToken b) { return bytesOf(a) < bytesOf(b); });
}

std::string_view WhisperVocabulary::bytesOf(WhisperToken token) const {
    // This one bounds check covers negative numbers, special tokens and text tokens the file never
    // listed.
    if (token < 0 || static_cast<std::size_t>(token) + 1 >= starts_.size()) {
        return {};
    }
    const auto index = static_cast<std::size_t>(token);
    return std::string_view(bytes_).substr(starts_[index], starts_[index + 1] - starts_[index]);
}

std::optional<WhisperToken> WhisperVocabulary::find(std::string_view bytes) const {
    // Binary search over byBytes_, which is sorted by bytes. Because of the stable sort, a
    // duplicate string resolves to the lowest token number.
    const auto found = std::lower_bound(
        byBytes_.begin(), byBytes_.end(), bytes,
        [this](WhisperToken token, std::string_view wanted) { return bytesOf(token) < wanted; });
    if (found == byBytes_.end() || bytesOf(*found) != bytes) {
        return std::nullopt;
    }
    return *found;
}

std::string_view WhisperVocabulary::languageCode(WhisperToken token) const {
    const std::int64_t index = std::int64_t{token} - firstLanguage;
    // Bounded both by the model's language count and by the table. For large-v3, index 99 is
    // "yue".
    if (index < 0 || index >= languageCount_ ||
        index >= static_cast<std::int64_t>(kLanguageCodes.size())) {
        return {};
    }
    return kLanguageCodes[static_cast<std::size_t>(index)];
}

std::optional<WhisperToken> WhisperVocabulary::languageToken(std::string_view code) const {
    // Linear search over at most 100 codes, limited to the languages this model has.
    for (std::size_t i = 0;
         i < kLanguageCodes.size() && i < static_cast<std::size_t>(languageCount_); ++i) {
        if (kLanguageCodes[i] == code) {
            return firstLanguage + static_cast<WhisperToken>(i);
        }
    }
    return std::nullopt;
}

}  // namespace parlo
