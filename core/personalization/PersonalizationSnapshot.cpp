#include "core/personalization/PersonalizationSnapshot.hpp"

#include <exception>

namespace parlo {

Personalization PersonalizationSnapshot::read(const DictionaryStore& dictionary,
                                              const SnippetsStore& snippets) {
    Personalization snapshot;
    try {
        snapshot.dictionary = dictionary.list();
    } catch (const std::exception&) {
        // Dictation goes on without the glossary.
    }
    try {
        snapshot.snippets = snippets.list(snippetLimit);
    } catch (const std::exception&) {
        // Dictation goes on without snippets.
    }
    return snapshot;
}

}  // namespace parlo
