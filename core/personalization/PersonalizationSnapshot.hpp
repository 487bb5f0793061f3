#ifndef PARLO_CORE_PERSONALIZATION_PERSONALIZATIONSNAPSHOT_HPP
#define PARLO_CORE_PERSONALIZATION_PERSONALIZATIONSNAPSHOT_HPP

#include "core/personalization/DictionaryStore.hpp"
#include "core/personalization/SnippetsStore.hpp"
#include "core/pipeline/Personalization.hpp"

namespace parlo {

// What a dictation hands the editor: the current glossary and the newest snippets, read afresh
// each time so that edits reach the next dictation without any notification.
class PersonalizationSnapshot {
  public:
    static constexpr std::int64_t snippetLimit = 50;

    // Never fails: a part that cannot be read is empty, and does not empty the other part.
    static Personalization read(const DictionaryStore& dictionary, const SnippetsStore& snippets);
};

}  // namespace parlo

#endif
