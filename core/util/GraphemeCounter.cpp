/*
 * Counts grapheme clusters with one ICU character break iterator, made once in the constructor and
 * reused by each count call. Each text goes from UTF-8 to a UnicodeString, is handed to the
 * iterator, and is counted boundary by boundary.
 */
#include "core/util/GraphemeCounter.hpp"

#include <stdexcept>
#include <string>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace parlo {

// Holds the ICU iterator here, so the header needs no ICU types.
struct GraphemeCounter::Iterator {
    std::unique_ptr<icu::BreakIterator> characters;
};

GraphemeCounter::GraphemeCounter() : iterator_(std::make_unique<Iterator>()) {
    UErrorCode status = U_ZERO_ERROR;
    iterator_->characters.reset(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !iterator_->characters) {
        throw std::runtime_error(std::string("cannot create a character iterator: ") +
                                 u_errorName(status));
    }
}

// Defaulted here, where Iterator is complete, because unique_ptr must see the full type to delete
// it.
GraphemeCounter::~GraphemeCounter() = default;

std::size_t GraphemeCounter::count(std::string_view text) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    icu::BreakIterator& characters = *iterator_->characters;
    characters.setText(unicode);
    std::size_t count = 0;
    characters.first();
    // Each next() after first() crosses one cluster; an empty text gives DONE at once and counts
    // 0.
    while (characters.next() != icu::BreakIterator::DONE) {
        ++count;
    }
    return count;
}

}  // namespace parlo
