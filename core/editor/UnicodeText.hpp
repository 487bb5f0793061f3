#ifndef PARLO_CORE_EDITOR_UNICODETEXT_HPP
#define PARLO_CORE_EDITOR_UNICODETEXT_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace parlo {

// The Unicode rules the editors apply to UTF-8 text. Bytes that are not valid UTF-8 count as
// ordinary (non-space) characters and are kept.

// White space and line breaks: the Unicode White_Space property (spaces of every width, tabs,
// line feeds, carriage returns, NEL, line and paragraph separators).
bool isUnicodeWhitespace(char32_t codePoint);

// `text` without white space and line breaks at either end.
std::string_view trimWhitespace(std::string_view text);

// The pieces between runs of white space and line breaks; no empty pieces.
std::vector<std::string_view> splitWords(std::string_view text);

// Full Unicode case mapping, independent of the process locale ("ß" upper-cases to "SS").
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Byte offsets of the user-perceived characters (extended grapheme clusters): the first is 0, the
// last is text.size(), so a text of n characters gives n + 1 offsets.
std::vector<std::size_t> graphemeBoundaries(std::string_view text);

std::size_t graphemeCount(std::string_view text);

}  // namespace parlo

#endif
