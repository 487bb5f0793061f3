#ifndef PARLO_CORE_WHISPER_WHISPERVOCABULARY_HPP
#define PARLO_CORE_WHISPER_WHISPERVOCABULARY_HPP

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parlo {

using WhisperToken = std::int32_t;

// The token numbering of a Whisper model. Text tokens come first and end-of-text follows them;
// then start-of-transcript, one token per language, translate, transcribe, start-of-lm,
// start-of-previous, no-speech, no-timestamps and 1501 timestamps (0.00 s … 30.00 s).
//
// The published models have 51864 tokens (English only, 50256 text tokens), 51865 (multilingual,
// 50257) or 51866 (large-v3, 100 languages). Other sizes (generated test models) count their
// text tokens from the file's vocabulary list; they are multilingual when they have languages.
class WhisperVocabulary {
  public:
    static constexpr int kTimestampCount = 1501;

    // Copies the bytes of `fileTokens`. Throws WhisperModelError when `size` cannot hold the
    // special tokens.
    WhisperVocabulary(std::span<const std::string_view> fileTokens, std::int32_t size);

    std::int32_t size() const { return size_; }
    bool multilingual() const { return multilingual_; }
    bool isText(WhisperToken token) const { return token >= 0 && token < endOfText; }
    // The bytes of a text token (empty for special tokens and tokens the file did not list).
    std::string_view bytesOf(WhisperToken token) const;
    // The text token whose bytes are exactly `bytes`.
    std::optional<WhisperToken> find(std::string_view bytes) const;
    // The language code of a language token ("en", "de", …), empty beyond the known list.
    std::string_view languageCode(WhisperToken token) const;
    std::optional<WhisperToken> languageToken(std::string_view code) const;
    std::int32_t languageCount() const { return languageCount_; }

    WhisperToken endOfText = 0;
    WhisperToken startOfTranscript = 0;
    WhisperToken firstLanguage = 0;
    WhisperToken translate = 0;
    WhisperToken transcribe = 0;
    WhisperToken startOfLm = 0;
    WhisperToken startOfPrevious = 0;
    WhisperToken noSpeech = 0;
    WhisperToken noTimestamps = 0;
    WhisperToken firstTimestamp = 0;

  private:
    std::int32_t size_ = 0;
    std::int32_t languageCount_ = 0;
    bool multilingual_ = false;
    // The text tokens' bytes one after another (about 6 bytes a token rather than a string
    // object each), where each begins, and their numbers sorted by bytes for find().
    std::string bytes_;
    std::vector<std::uint32_t> starts_;  // one more than the tokens: the end of the last
    std::vector<WhisperToken> byBytes_;
};

}  // namespace parlo

#endif
