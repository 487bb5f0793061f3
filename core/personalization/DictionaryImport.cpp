/*
 * Splits imported text into candidate terms, cleans candidates from any source into a deduplicated
 * list, and joins terms back into text for export. parse always ends in clean.
 */
#include "core/personalization/DictionaryImport.hpp"

#include <unordered_set>

#include "core/util/GraphemeCounter.hpp"
#include "core/util/UnicodeText.hpp"

namespace parlo {

std::vector<std::string> DictionaryImport::parse(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Running up to text.size() inclusive flushes a last piece that has no break after it.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r' || text[i] == ',') {
            // Skipping empty pieces makes CR LF split only once: in "a\r\nb" the CR ends "a", the
            // LF sits at start and adds nothing, and the end yields "b".
            if (i > start) {
                pieces.emplace_back(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return clean(pieces, maxTermLength);
}

std::vector<std::string> DictionaryImport::clean(const std::vector<std::string>& candidates,
                                                 std::size_t maxLength) {
    GraphemeCounter characters;
    std::unordered_set<std::string> seen;
    std::vector<std::string> terms;
    for (const auto& candidate : candidates) {
        std::string term = UnicodeText::trimmed(candidate);
        if (term.empty() || characters.count(term) > maxLength) {
            continue;
        }
        // The lower-cased form serves only as the duplicate key, and the stored term keeps its
        // spelling: " Zoë " then "ZOË" give just "Zoë".
        if (!seen.insert(UnicodeText::lowercased(term)).second) {
            continue;
        }
        terms.push_back(std::move(term));
    }
    return terms;
}

std::string DictionaryImport::exportText(const std::vector<std::string>& terms) {
    std::string text;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += terms[i];
    }
    return text;
}

}  // namespace parlo
