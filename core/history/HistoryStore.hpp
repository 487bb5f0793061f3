#ifndef PARLO_CORE_HISTORY_HISTORYSTORE_HPP
#define PARLO_CORE_HISTORY_HISTORYSTORE_HPP

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/db/DatabaseQueue.hpp"
#include "core/history/HistoryCipher.hpp"
#include "core/history/HistoryRecord.hpp"
#include "core/util/XdgPaths.hpp"

namespace parlo {

// The saved dictations. The raw and polished texts are sealed with the history key before they
// reach the database and opened after they leave it, so SQL never sees a text; the id, time,
// application and shape are plain, so ordering, counting and pruning need no key. A record that
// cannot be opened (another key, damaged bytes) is left out of every list but still counted and
// still deleted. Safe to use from several threads: the queue runs one operation at a time and
// the cipher never changes. Database failures throw DatabaseError.
class HistoryStore {
  public:
    // Opens (creating when missing, mode 0600) and migrates the database file.
    HistoryStore(const std::filesystem::path& file, HistoryKey key);

    // <data folder>/history.sqlite3, creating the data folder when it is missing.
    static std::filesystem::path databaseFile(const XdgPaths& paths);

    // Inserts or replaces the record with the same id. Only whole seconds of createdAt are kept.
    // A sealing failure (HistoryCipherError) writes nothing.
    void add(const HistoryRecord& record);
    // Removing an absent id is no error.
    void remove(std::string_view id);
    void clearAll();
    // Deletes the records of earlier seconds than `cutoff`; one at the cutoff second stays.
    void purge(Clock::TimePoint cutoff);
    std::int64_t count() const;

    // Newest first. Records of the same second come in the order SQLite returns them.
    std::vector<HistoryRecord> all() const;
    // At most `limit` rows are read, newest first, so unreadable rows can leave fewer records.
    std::vector<HistoryRecord> recent(std::size_t limit) const;
    // The records whose raw or polished text contains the trimmed query, ignoring letter case;
    // all records for a query of only white space. Newest first.
    std::vector<HistoryRecord> search(std::string_view query) const;

  private:
    std::vector<HistoryRecord> fetch(std::optional<std::size_t> limit) const;

    mutable DatabaseQueue queue_;
    HistoryCipher cipher_;
};

}  // namespace parlo

#endif
