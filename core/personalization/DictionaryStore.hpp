#ifndef PARLO_CORE_PERSONALIZATION_DICTIONARYSTORE_HPP
#define PARLO_CORE_PERSONALIZATION_DICTIONARYSTORE_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/personalization/PersonalizationStore.hpp"

namespace parlo {

// The glossary: terms the polish must spell exactly as written. Terms are stored as given (no
// trimming, no case change) and compared byte for byte, so "Zoë" and "zoë" are two terms. Holds
// nothing but the store; make one wherever it is needed. Every call is one read or one write
// transaction and throws DatabaseError on failure.
class DictionaryStore {
  public:
    // The sources the table accepts.
    static constexpr std::string_view manual = "manual";
    static constexpr std::string_view learned = "learned";
    static constexpr std::string_view imported = "imported";

    explicit DictionaryStore(PersonalizationStore& store) : store_(store) {}

    // An existing term keeps its source and time. Any source other than the three above fails
    // the table's CHECK constraint.
    void add(std::string_view term, std::string_view source);
    void remove(std::string_view term);
    // Ascending in byte order, so upper-case letters come before lower-case ones.
    std::vector<std::string> list() const;
    // Adds the terms as 'imported', skipping those already present; returns how many rows were
    // added. All or nothing: a failure adds none.
    std::int64_t importTerms(const std::vector<std::string>& terms);
    void removeAll(std::string_view source);
    std::int64_t count(std::string_view source) const;

  private:
    PersonalizationStore& store_;
};

}  // namespace parlo

#endif
