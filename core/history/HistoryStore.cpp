/*
 * Keeps history records in a database reached through queue_. Each record's raw and polished texts
 * are sealed by cipher_, while its id, time, app and shape are stored as they are. The constructor
 * brings the schema up to date before any other call. Reads fetch the sealed rows on the queue and
 * open them afterwards. A search filters the opened records in memory, since sealed texts cannot
 * be matched inside the database.
 */
#include "core/history/HistoryStore.hpp"

#include <limits>

#include "core/db/DatabaseLocation.hpp"
#include "core/db/DatabaseMigrator.hpp"
#include "core/db/DatabaseTime.hpp"
#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

// Stored files of earlier versions depend on this statement staying exactly as it is.
constexpr std::string_view migrationV1 = R"(CREATE TABLE IF NOT EXISTS history(
  id             TEXT PRIMARY KEY,
  createdAt      INTEGER NOT NULL,
  appBundleID    TEXT,
  shapeID        TEXT NOT NULL,
  shapeName      TEXT NOT NULL,
  rawSealed      BLOB NOT NULL,
  polishedSealed BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS history_createdAt ON history(createdAt);)";

// Left without a terminator so fetch can append either ";" or " LIMIT ?;".
constexpr std::string_view selectNewestFirst =
    "SELECT id, createdAt, appBundleID, shapeID, shapeName, rawSealed, polishedSealed "
    "FROM history ORDER BY createdAt DESC";

// The record of a row whose texts have been opened; the row's columns are moved out.
HistoryRecord recordFrom(DatabaseRow& row, std::string raw, std::string polished) {
    // Column indexes follow the order of selectNewestFirst. A NULL id or shape becomes an empty
    // string, while a NULL app stays absent.
    return HistoryRecord{std::move(row.at(0)).text().value_or(""),
                         DatabaseTime::fromWholeSeconds(row.at(1).integer().value_or(0)),
                         std::move(row.at(2)).text(),
                         std::move(row.at(3)).text().value_or(""),
                         std::move(row.at(4)).text().value_or(""),
                         std::move(raw),
                         std::move(polished)};
}

}  // namespace

// Migrations are registered and applied before the store is used, so every later statement can
// rely on the history table existing.
HistoryStore::HistoryStore(const std::filesystem::path& file, HistoryKey key)
    : queue_(file), cipher_(std::move(key)) {
    DatabaseMigrator migrator;
    migrator.registerMigration("v1", [](Database& db) { db.execute(migrationV1); });
    migrator.migrate(queue_);
}

std::filesystem::path HistoryStore::databaseFile(const XdgPaths& paths) {
    return DatabaseLocation::inDataFolder(paths, "history.sqlite3");
}

// Both texts are sealed before the write, so encryption does not hold the queue. INSERT OR REPLACE
// makes a second add with the same id overwrite the earlier row.
void HistoryStore::add(const HistoryRecord& record) {
    auto raw = cipher_.seal(record.raw);
    auto polished = cipher_.seal(record.polished);
    queue_.write([&](Database& db) {
        db.execute(
            "INSERT OR REPLACE INTO history\n"
            "    (id, createdAt, appBundleID, shapeID, shapeName, rawSealed, polishedSealed)\n"
            "VALUES (?, ?, ?, ?, ?, ?, ?);",
            {record.id, DatabaseTime::wholeSeconds(record.createdAt), record.appBundleID,
             record.shapeID, record.shapeName, std::move(raw), std::move(polished)});
    });
}

// An unknown id deletes nothing and is not reported.
void HistoryStore::remove(std::string_view id) {
    queue_.write([&](Database& db) { db.execute("DELETE FROM history WHERE id = ?;", {id}); });
}

void HistoryStore::clearAll() {
    queue_.write([](Database& db) { db.execute("DELETE FROM history;"); });
}

// Both sides are in whole seconds, so a record is kept when its second equals the cutoff's second.
void HistoryStore::purge(Clock::TimePoint cutoff) {
    queue_.write([&](Database& db) {
        db.execute("DELETE FROM history WHERE createdAt < ?;",
                   {DatabaseTime::wholeSeconds(cutoff)});
    });
}

// Counts rows, including those whose texts fetch cannot open.
std::int64_t HistoryStore::count() const {
    return queue_.read([](Database& db) {
        const auto value = db.fetchValue("SELECT COUNT(*) FROM history;");
        return value ? value->integer().value_or(0) : 0;
    });
}

std::vector<HistoryRecord> HistoryStore::all() const {
    return fetch(std::nullopt);
}

std::vector<HistoryRecord> HistoryStore::recent(std::size_t limit) const {
    return fetch(limit);
}

std::vector<HistoryRecord> HistoryStore::fetch(std::optional<std::size_t> limit) const {
    auto rows = queue_.read([&](Database& db) {
        if (!limit) {
            return db.fetchAll(std::string(selectNewestFirst) + ";");
        }
        // The limit is bound as a signed 64-bit integer, so larger values are clamped. For
        // example, SIZE_MAX becomes INT64_MAX, and recent(0) returns nothing.
        const auto bound = static_cast<std::int64_t>(
            std::min<std::size_t>(*limit, std::numeric_limits<std::int64_t>::max()));
        return db.fetchAll(std::string(selectNewestFirst) + " LIMIT ?;", {bound});
    });
    // Opening happens after the read, off the queue, so other callers are not held up. Rows
    // with a NULL or mistyped column cannot become records.
    std::vector<std::size_t> candidates;
    // Two spans per candidate, raw then polished. They point into rows, which must stay alive
    // until openEach returns.
    std::vector<std::span<const std::uint8_t>> boxes;
    candidates.reserve(rows.size());
    boxes.reserve(rows.size() * 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto raw = rows[i].at(5).bytes();
        const auto polished = rows[i].at(6).bytes();
        if (raw && polished && rows[i].at(1).integer()) {
            candidates.push_back(i);
            boxes.push_back(*raw);
            boxes.push_back(*polished);
        }
    }
    // Candidate k's texts are at indexes 2k and 2k + 1, and candidates[k] maps back to its row.
    auto texts = cipher_.openEach(boxes);
    std::vector<HistoryRecord> records;
    records.reserve(candidates.size());
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        auto& raw = texts[2 * k];
        auto& polished = texts[2 * k + 1];
        if (!raw || !polished) {
            continue;  // another key or damaged bytes: not shown, still counted
        }
        records.push_back(recordFrom(rows[candidates[k]], std::move(*raw), std::move(*polished)));
    }
    return records;
}

std::vector<HistoryRecord> HistoryStore::search(std::string_view query) const {
    // The query is trimmed and lowercased once. An empty result returns every record, newest
    // first. Otherwise a record stays when either its raw or its polished text contains the
    // needle.
    const std::string needle = UnicodeText::lowercased(UnicodeText::trimmed(query));
    auto records = all();
    if (needle.empty()) {
        return records;
    }
    std::erase_if(records, [&](const HistoryRecord& record) {
        return !UnicodeText::lowercasedContains(record.raw, needle) &&
               !UnicodeText::lowercasedContains(record.polished, needle);
    });
    return records;
}

}  // namespace parlo
