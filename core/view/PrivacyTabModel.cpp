/*
 * Turns the Privacy tab's facts into display text. read() builds the same snapshot a dictation
 * would carry from the dictionary and snippet stores and counts its entries, and the line helpers
 * wrap counts and names in fixed wording.
 */
#include "core/view/PrivacyTabModel.hpp"

#include "core/personalization/PersonalizationSnapshot.hpp"

namespace parlo {
namespace {

std::string counted(std::size_t count, std::string_view noun) {
    // Adds an "s" for any count but 1, so 0 gives "0 personal-glossary terms" and 1 gives "1
    // snippet substitution".
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace

PrivacyTabModel::Counts PrivacyTabModel::read(PersonalizationStore& store) {
    const Personalization sent =
        PersonalizationSnapshot::read(DictionaryStore(store), SnippetsStore(store));
    return {sent.dictionary.size(), sent.snippets.size()};
}

std::string PrivacyTabModel::termsLine(std::size_t terms) {
    return counted(terms, "personal-glossary term");
}

std::string PrivacyTabModel::snippetsLine(std::size_t snippets) {
    return counted(snippets, "snippet substitution");
}

std::string PrivacyTabModel::shapeLine(std::string_view shapeName) {
    return "The detected output shape (e.g. \"" + std::string(shapeName) + "\")";
}

std::string PrivacyTabModel::historyCaption(std::size_t kept) {
    return "Parlo keeps the last " + std::to_string(kept) +
           " polished outputs in memory for quick reference. Persistent history is off unless "
           "you enable it in the History tab; when on, it's stored encrypted on this computer. "
           "Otherwise nothing is written to disk except your dictionary and snippets.";
}

}  // namespace parlo
