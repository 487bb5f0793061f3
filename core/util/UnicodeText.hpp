#ifndef PARLO_CORE_UTIL_UNICODETEXT_HPP
#define PARLO_CORE_UTIL_UNICODETEXT_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace parlo {

// Text operations on Unicode characters rather than bytes, the same in every locale. Unless a
// function says otherwise, bytes that are not valid UTF-8 count as ordinary (non-space)
// characters and are kept.
class UnicodeText {
  public:
    // White space and line breaks: the Unicode White_Space property (spaces of every width, tabs,
    // line feeds, carriage returns, NEL, line and paragraph separators).
    static bool isWhitespace(char32_t codePoint);

    // `text` without white space and line breaks at either end.
    static std::string_view trimWhitespace(std::string_view text);
    // The same, as valid UTF-8 (U+FFFD for each bad sequence).
    static std::string trimmed(std::string_view text);

    // The pieces between runs of white space and line breaks; no empty pieces.
    static std::vector<std::string_view> splitWords(std::string_view text);

    // Full Unicode case mapping in the root locale ("ß" upper-cases to "SS", no Turkish dotless i).
    static std::string lowercased(std::string_view text);
    static std::string uppercased(std::string_view text);
    // Whether lowercased(text) contains `loweredNeedle` (itself already lower-cased); without
    // copying the text when it is ASCII.
    static bool lowercasedContains(std::string_view text, std::string_view loweredNeedle);

    // Byte offsets of the user-perceived characters (extended grapheme clusters): the first is 0,
    // the last is text.size(), so a text of n characters gives n + 1 offsets.
    static std::vector<std::size_t> graphemeBoundaries(std::string_view text);
    static std::size_t graphemeCount(std::string_view text);

    // `text` without control characters (C0, DEL, C1), which would ring, move the cursor or
    // change a terminal's state where the text is shown or typed; tabs and line breaks stay,
    // with "\r\n" and a lone "\r" as "\n".
    static std::string withoutControlCharacters(std::string_view text);

    // `text` with U+FFFD in place of each sequence that is not UTF-8.
    static std::string validUtf8(std::string_view text);
    static std::string validUtf8(std::string&& text);  // no copy when it already is valid
};

}  // namespace parlo

#endif
