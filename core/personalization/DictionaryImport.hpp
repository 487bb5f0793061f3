#ifndef PARLO_CORE_PERSONALIZATION_DICTIONARYIMPORT_HPP
#define PARLO_CORE_PERSONALIZATION_DICTIONARYIMPORT_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace parlo {

// Turning outside text into glossary terms, and the glossary back into text.
class DictionaryImport {
  public:
    // Longest term kept, in user-perceived characters. Longer terms are dropped, never cut: a cut
    // term would be a wrong spelling the polish then enforces.
    static constexpr std::size_t maxTermLength = 60;
    static constexpr std::string_view exportFileName = "parlo-dictionary.txt";

    // The terms of a text or CSV file: pieces between line breaks (LF, CR, CR LF) and commas,
    // cleaned. There is no CSV quoting: quotation marks stay part of a term and a quoted comma
    // still splits.
    static std::vector<std::string> parse(std::string_view text);
    // In input order: trimmed; empty ones and those longer than `maxLength` characters dropped;
    // the first spelling of a word kept when it repeats with other letter case. The result is
    // valid UTF-8.
    static std::vector<std::string> clean(const std::vector<std::string>& candidates,
                                          std::size_t maxLength);
    // The terms joined by single line feeds, none after the last.
    static std::string exportText(const std::vector<std::string>& terms);
};

}  // namespace parlo

#endif
