/*
 * Keeps an ordered list of named schema steps and rejects duplicate names. migrate applies each
 * step not yet recorded in the file through the queue, one write per step. appliedMigrations reads
 * the record table back without ever creating it.
 */
#include "core/db/DatabaseMigrator.hpp"

#include <algorithm>
#include <stdexcept>

namespace parlo {
namespace {

constexpr std::string_view createRecord =
    "CREATE TABLE IF NOT EXISTS parlo_migrations(name TEXT PRIMARY KEY NOT NULL);";

}  // namespace

void DatabaseMigrator::registerMigration(std::string name, Migration migration) {
    const bool known = std::any_of(migrations_.begin(), migrations_.end(),
                                   [&](const auto& entry) { return entry.first == name; });
    if (known) {
        throw std::invalid_argument("migration \"" + name + "\" is registered twice");
    }
    migrations_.emplace_back(std::move(name), std::move(migration));
}

void DatabaseMigrator::migrate(DatabaseQueue& queue) const {
    for (const auto& [name, migration] : migrations_) {
        // Checking and running in one write keeps two processes from running the same step.
        queue.write([&](Database& db) {
            // The record table is created inside each step's write, so a fresh file has it before
            // the first lookup; IF NOT EXISTS makes the repeats harmless.
            db.execute(createRecord);
            // A recorded name means this file already ran the step; returning commits nothing but
            // the table creation.
            if (db.fetchValue("SELECT 1 FROM parlo_migrations WHERE name = ?;", {name})) {
                return;
            }
            migration(db);
            db.execute("INSERT INTO parlo_migrations(name) VALUES (?);", {name});
        });
    }
}

std::vector<std::string> DatabaseMigrator::appliedMigrations(DatabaseQueue& queue) {
    return queue.read([](Database& db) {
        std::vector<std::string> names;
        const bool recorded =
            db.fetchValue(
                  "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'parlo_migrations';")
                .has_value();
        // A file that was never migrated has no record table, and a read must not create one, so
        // it reports an empty list.
        if (!recorded) {
            return names;
        }
        for (const auto& row : db.fetchAll("SELECT name FROM parlo_migrations ORDER BY rowid;")) {
            // A stored name that is not text reads as an empty string rather than failing the
            // whole list.
            names.push_back(row.at(0).text().value_or(""));
        }
        return names;
    });
}

}  // namespace parlo
