/*
 * Runs the glossary's SQL on the personalization store's queue, writes through queue().write and
 * reads through queue().read, each returning what its lambda returns. New rows are stamped with
 * the clock's time in whole seconds, taken before the query runs.
 */
#include "core/personalization/DictionaryStore.hpp"

#include "core/db/DatabaseTime.hpp"

namespace parlo {
namespace {

// A missing row or a non-integer value counts as 0.
std::int64_t countOf(Database& db, std::string_view sql,
                     const std::vector<DatabaseValue>& arguments = {}) {
    const auto value = db.fetchValue(sql, arguments);
    return value ? value->integer().value_or(0) : 0;
}

}  // namespace

void DictionaryStore::add(std::string_view term, std::string_view source) {
    const auto now = DatabaseTime::wholeSeconds(store_.clock().now());
    store_.queue().write([&](Database& db) {
        db.execute(
            "    INSERT INTO dictionary(term, addedAt, source)\n"
            "    VALUES(?, ?, ?)\n"
            "    ON CONFLICT(term) DO NOTHING;",
            {term, now, source});
    });
}

void DictionaryStore::remove(std::string_view term) {
    store_.queue().write(
        [&](Database& db) { db.execute("DELETE FROM dictionary WHERE term = ?;", {term}); });
}

std::vector<std::string> DictionaryStore::list() const {
    return store_.queue().read([](Database& db) {
        std::vector<std::string> terms;
        for (const auto& row : db.fetchAll("SELECT term FROM dictionary ORDER BY term;")) {
            // A NULL term would be listed as an empty string.
            terms.push_back(row.at(0).text().value_or(""));
        }
        return terms;
    });
}

std::int64_t DictionaryStore::importTerms(const std::vector<std::string>& terms) {
    // An empty list returns 0 without opening a write transaction.
    if (terms.empty()) {
        return 0;
    }
    // Every row of one import shares this one time stamp.
    const auto now = DatabaseTime::wholeSeconds(store_.clock().now());
    return store_.queue().write([&](Database& db) {
        // Counting the table before and after, rather than counting the terms, leaves out terms
        // already stored and repeats within the list: 3 rows plus {"A","B","A"}, with "B" already
        // stored, ends at 4 rows and returns 1.
        const auto before = countOf(db, "SELECT COUNT(*) FROM dictionary;");
        for (const auto& term : terms) {
            db.execute(
                "    INSERT INTO dictionary(term, addedAt, source)\n"
                "    VALUES(?, ?, 'imported')\n"
                "    ON CONFLICT(term) DO NOTHING;",
                {term, now});
        }
        return countOf(db, "SELECT COUNT(*) FROM dictionary;") - before;
    });
}

void DictionaryStore::removeAll(std::string_view source) {
    store_.queue().write(
        [&](Database& db) { db.execute("DELETE FROM dictionary WHERE source = ?;", {source}); });
}

std::int64_t DictionaryStore::count(std::string_view source) const {
    return store_.queue().read([&](Database& db) {
        return countOf(db, "SELECT COUNT(*) FROM dictionary WHERE source = ?;", {source});
    });
}

}  // namespace parlo
