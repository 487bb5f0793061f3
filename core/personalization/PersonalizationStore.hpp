#ifndef PARLO_CORE_PERSONALIZATION_PERSONALIZATIONSTORE_HPP
#define PARLO_CORE_PERSONALIZATION_PERSONALIZATIONSTORE_HPP

#include <filesystem>
#include <memory>

#include "core/db/DatabaseQueue.hpp"
#include "core/util/Clock.hpp"
#include "core/util/Logger.hpp"
#include "core/util/XdgPaths.hpp"

namespace parlo {

// The database of the user's glossary (table dictionary) and snippets (table snippets). It is
// not encrypted; it holds words the user chose to teach Parlo, not dictated text. Thread-safe:
// every read and write goes through the one serial queue. The clock stamps new rows and must
// outlive the store.
class PersonalizationStore {
  public:
    // Opens (creating when missing) the file and brings its schema up to date. Throws
    // DatabaseError when the file cannot be opened or migrated.
    PersonalizationStore(const std::filesystem::path& file, const Clock& clock);

    // What the application does at start-up, where dictation must keep working whatever state
    // the file is in. When opening fails, logs "PersonalizationStore failed: " and the reason,
    // then: a damaged file (and its journal) is moved aside to "<name>.damaged-<UTC time>", never
    // deleted, and a fresh file is started; a file that is merely unreachable (locked, no
    // permission, disk full) is left alone. If no file can be used, the store lives in memory
    // for this run.
    static std::unique_ptr<PersonalizationStore> openForStartup(const std::filesystem::path& file,
                                                                const Clock& clock, Logger& logger);
    // A store that keeps nothing after the process ends.
    static std::unique_ptr<PersonalizationStore> inMemory(const Clock& clock);

    // <data folder>/brindlex.sqlite3, creating the data folder when it is missing.
    static std::filesystem::path databaseFile(const XdgPaths& paths);

    DatabaseQueue& queue() { return *queue_; }
    const Clock& clock() const { return clock_; }

  private:
    PersonalizationStore(std::unique_ptr<DatabaseQueue> queue, const Clock& clock);

    std::unique_ptr<DatabaseQueue> queue_;
    const Clock& clock_;
};

}  // namespace parlo

#endif
