/*
 * Keeps snippet cues and bodies in the snippets table through the store's serial queue, stamping
 * new cues with the clock in whole seconds.
 */
#include "core/personalization/SnippetsStore.hpp"

#include "core/db/DatabaseTime.hpp"

namespace parlo {

void SnippetsStore::set(std::string_view cue, std::string_view body) {
    const auto now = DatabaseTime::wholeSeconds(store_.clock().now());
    store_.queue().write([&](Database& db) {
        db.execute(
            "    INSERT INTO snippets(cue, body, addedAt)\n"
            "    VALUES(?, ?, ?)\n"
            "    ON CONFLICT(cue) DO UPDATE SET body=excluded.body;",
            {cue, body, now});
    });
}

void SnippetsStore::remove(std::string_view cue) {
    store_.queue().write(
        [&](Database& db) { db.execute("DELETE FROM snippets WHERE cue = ?;", {cue}); });
}

std::map<std::string, std::string> SnippetsStore::list(std::int64_t limit) const {
    return store_.queue().read([&](Database& db) {
        std::map<std::string, std::string> snippets;
        for (const auto& row : db.fetchAll(
                 "SELECT cue, body FROM snippets ORDER BY addedAt DESC LIMIT ?;", {limit})) {
            snippets.emplace(row.at(0).text().value_or(""), row.at(1).text().value_or(""));
        }
        return snippets;
    });
}

}  // namespace parlo
