#include "core/history/HistoryStore.hpp"

#include <limits>

#include "core/db/DatabaseLocation.hpp"
#include "core/db/DatabaseMigrator.hpp"
#include "core/db/DatabaseTime.hpp"
#include "core/personalization/UnicodeText.hpp"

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

constexpr std::string_view selectNewestFirst =
    "SELECT id, createdAt, appBundleID, shapeID, shapeName, rawSealed, polishedSealed "
    "FROM history ORDER BY createdAt DESC";

struct SealedRow {
    HistoryRecord record;  // texts still empty
    DatabaseValue::Blob raw;
    DatabaseValue::Blob polished;
};

// nullopt for a row that cannot become a record (NULL or mistyped columns).
std::optional<SealedRow> sealedRow(DatabaseRow& row) {
    auto raw = std::move(row.at(5)).blob();
    auto polished = std::move(row.at(6)).blob();
    const auto createdAt = row.at(1).integer();
    if (!raw || !polished || !createdAt) {
        return std::nullopt;
    }
    SealedRow sealed{
        HistoryRecord{std::move(row.at(0)).text().value_or(""),
                      DatabaseTime::fromWholeSeconds(*createdAt), std::move(row.at(2)).text(),
                      std::move(row.at(3)).text().value_or(""),
                      std::move(row.at(4)).text().value_or(""), "", ""},
        std::move(*raw), std::move(*polished)};
    return sealed;
}

}  // namespace

HistoryStore::HistoryStore(const std::filesystem::path& file, HistoryKey key)
    : queue_(file), cipher_(std::move(key)) {
    DatabaseMigrator migrator;
    migrator.registerMigration("v1", [](Database& db) { db.execute(migrationV1); });
    migrator.migrate(queue_);
}

std::filesystem::path HistoryStore::databaseFile(const XdgPaths& paths) {
    return DatabaseLocation::inDataFolder(paths, "history.sqlite3");
}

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

void HistoryStore::remove(std::string_view id) {
    queue_.write([&](Database& db) { db.execute("DELETE FROM history WHERE id = ?;", {id}); });
}

void HistoryStore::clearAll() {
    queue_.write([](Database& db) { db.execute("DELETE FROM history;"); });
}

void HistoryStore::purge(Clock::TimePoint cutoff) {
    queue_.write([&](Database& db) {
        db.execute("DELETE FROM history WHERE createdAt < ?;",
                   {DatabaseTime::wholeSeconds(cutoff)});
    });
}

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
        const auto bound = static_cast<std::int64_t>(
            std::min<std::size_t>(*limit, std::numeric_limits<std::int64_t>::max()));
        return db.fetchAll(std::string(selectNewestFirst) + " LIMIT ?;", {bound});
    });
    std::vector<SealedRow> sealed;
    sealed.reserve(rows.size());
    for (auto& row : rows) {
        if (auto readable = sealedRow(row)) {
            sealed.push_back(std::move(*readable));
        }
    }
    // Opening happens after the read, off the queue, so other callers are not held up.
    std::vector<std::span<const std::uint8_t>> boxes;
    boxes.reserve(sealed.size() * 2);
    for (const auto& row : sealed) {
        boxes.emplace_back(row.raw);
        boxes.emplace_back(row.polished);
    }
    auto texts = cipher_.openEach(boxes);
    std::vector<HistoryRecord> records;
    records.reserve(sealed.size());
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        auto& raw = texts[2 * i];
        auto& polished = texts[2 * i + 1];
        if (!raw || !polished) {
            continue;  // another key or damaged bytes: not shown, still counted
        }
        sealed[i].record.raw = std::move(*raw);
        sealed[i].record.polished = std::move(*polished);
        records.push_back(std::move(sealed[i].record));
    }
    return records;
}

std::vector<HistoryRecord> HistoryStore::search(std::string_view query) const {
    const std::string needle = UnicodeText::lowercased(UnicodeText::trimmed(query));
    auto records = all();
    if (needle.empty()) {
        return records;
    }
    std::erase_if(records, [&](const HistoryRecord& record) {
        return UnicodeText::lowercased(record.raw).find(needle) == std::string::npos &&
               UnicodeText::lowercased(record.polished).find(needle) == std::string::npos;
    });
    return records;
}

}  // namespace parlo
