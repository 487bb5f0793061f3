#ifndef PARLO_CORE_PERSONALIZATION_SNIPPETSSTORE_HPP
#define PARLO_CORE_PERSONALIZATION_SNIPPETSSTORE_HPP

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/personalization/PersonalizationStore.hpp"

namespace parlo {

// Snippets: spoken cues that stand for longer text. Holds nothing but the store; make one
// wherever it is needed. Every call is one read or one write transaction and throws
// DatabaseError on failure.
class SnippetsStore {
  public:
    explicit SnippetsStore(PersonalizationStore& store) : store_(store) {}

    // Replacing the body of an existing cue keeps its original time, so the cue does not move
    // up among the newest.
    void set(std::string_view cue, std::string_view body);
    void remove(std::string_view cue);
    // The `limit` most recently added cues with their bodies.
    std::map<std::string, std::string> list(std::int64_t limit) const;

  private:
    PersonalizationStore& store_;
};

}  // namespace parlo

#endif
