#include "core/personalization/PersonalizationStore.hpp"

#include <ctime>
#include <string>
#include <system_error>

#include "core/db/DatabaseError.hpp"
#include "core/db/DatabaseLocation.hpp"
#include "core/db/DatabaseMigrator.hpp"

namespace parlo {
namespace {

// Stored files of earlier versions depend on these statements staying exactly as they are.
constexpr std::string_view migrationV1 = R"(CREATE TABLE IF NOT EXISTS dictionary(
  term TEXT PRIMARY KEY,
  addedAt INTEGER NOT NULL,
  source TEXT NOT NULL CHECK(source IN ('manual','learned'))
);

CREATE TABLE IF NOT EXISTS snippets(
  cue TEXT PRIMARY KEY,
  body TEXT NOT NULL,
  addedAt INTEGER NOT NULL
);)";

// SQLite cannot change a CHECK constraint in place, so "imported" arrives by rebuilding the
// table; every row is copied with its term, time and source.
constexpr std::string_view migrationV2Create = R"(CREATE TABLE dictionary_new(
  term TEXT PRIMARY KEY,
  addedAt INTEGER NOT NULL,
  source TEXT NOT NULL CHECK(source IN ('manual','learned','imported'))
);)";

void migrate(DatabaseQueue& queue) {
    DatabaseMigrator migrator;
    migrator.registerMigration("v1", [](Database& db) { db.execute(migrationV1); });
    migrator.registerMigration("v2", [](Database& db) {
        db.execute(migrationV2Create);
        db.execute("INSERT INTO dictionary_new SELECT term, addedAt, source FROM dictionary;");
        db.execute("DROP TABLE dictionary;");
        db.execute("ALTER TABLE dictionary_new RENAME TO dictionary;");
    });
    migrator.migrate(queue);
}

std::string utcStamp(Clock::TimePoint time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// Moves the database and the files SQLite keeps beside it under one new name, so that the
// damaged copy stays openable with its journal. A stale journal left behind would otherwise be
// played back into the fresh database.
void moveAside(const std::filesystem::path& file, Clock::TimePoint now) {
    std::filesystem::path target;
    for (int attempt = 0;; ++attempt) {
        target = file;
        target += ".damaged-" + utcStamp(now) + (attempt == 0 ? "" : "-" + std::to_string(attempt));
        if (!std::filesystem::exists(target)) {
            break;
        }
    }
    std::filesystem::rename(file, target);
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path from = file;
        from += companion;
        std::filesystem::path to = target;
        to += companion;
        std::error_code ignored;  // most of the time there is no such file
        std::filesystem::rename(from, to, ignored);
    }
}

bool meansDamagedFile(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError& databaseError) {
        return databaseError.meansDamagedFile();
    } catch (...) {
        return false;
    }
}

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

PersonalizationStore::PersonalizationStore(const std::filesystem::path& file, const Clock& clock)
    : PersonalizationStore(std::make_unique<DatabaseQueue>(file), clock) {}

PersonalizationStore::PersonalizationStore(std::unique_ptr<DatabaseQueue> queue, const Clock& clock)
    : queue_(std::move(queue)), clock_(clock) {
    migrate(*queue_);
}

std::unique_ptr<PersonalizationStore> PersonalizationStore::inMemory(const Clock& clock) {
    return std::unique_ptr<PersonalizationStore>(
        new PersonalizationStore(DatabaseQueue::inMemory(), clock));
}

std::unique_ptr<PersonalizationStore> PersonalizationStore::openForStartup(
    const std::filesystem::path& file, const Clock& clock, Logger& logger) {
    const auto report = [&](const std::exception_ptr& error) {
        logger.log("PersonalizationStore failed: " + describe(error));
    };
    std::exception_ptr error;
    try {
        return std::make_unique<PersonalizationStore>(file, clock);
    } catch (...) {
        error = std::current_exception();
    }
    report(error);
    if (meansDamagedFile(error)) {
        try {
            moveAside(file, clock.now());
            return std::make_unique<PersonalizationStore>(file, clock);
        } catch (...) {
            report(std::current_exception());
        }
    }
    return inMemory(clock);
}

std::filesystem::path PersonalizationStore::databaseFile(const XdgPaths& paths) {
    return DatabaseLocation::inDataFolder(paths, "brindlex.sqlite3");
}

}  // namespace parlo
