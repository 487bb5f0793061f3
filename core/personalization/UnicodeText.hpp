#ifndef PARLO_CORE_PERSONALIZATION_UNICODETEXT_HPP
#define PARLO_CORE_PERSONALIZATION_UNICODETEXT_HPP

#include <string>
#include <string_view>

namespace parlo {

// The text operations that user-visible terms and searches rely on, done on Unicode characters
// rather than bytes. Input that is not valid UTF-8 is read with U+FFFD in place of each bad
// sequence, and every result is valid UTF-8.
class UnicodeText {
  public:
    // Without white space and line breaks (the Unicode White_Space property) at both ends.
    static std::string trimmed(std::string_view text);
    // Unicode's default full lower-case mapping, the same in every locale.
    static std::string lowercased(std::string_view text);
    // Whether lowercased(text) contains `loweredNeedle` (itself already lower-cased); without
    // copying the text when it is ASCII.
    static bool lowercasedContains(std::string_view text, std::string_view loweredNeedle);
    static std::string validUtf8(std::string_view text);
    static std::string validUtf8(std::string&& text);  // no copy when it already is valid
};

}  // namespace parlo

#endif
