/*
 * Tests DatabaseMigrator, which holds named steps in registration order and applies to a database
 * only those not already recorded in it. The record lives in the database file, so reopening does
 * not rerun steps. A failing step leaves neither its changes nor its record, while earlier steps
 * stay applied. Registering a name twice throws.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/DatabaseError.hpp"
#include "core/db/DatabaseMigrator.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Names = std::vector<std::string>;

TEST(DatabaseMigrator, RunsEachStepOncePerFileInOrder) {
    const test::TempDir dir;
    int runs = 0;
    DatabaseMigrator migrator;
    migrator.registerMigration("v1", [&](Database& db) {
        ++runs;
        db.execute("CREATE TABLE a(x);");  // not IF NOT EXISTS: a second run would fail
    });
    migrator.registerMigration("v2", [&](Database& db) {
        ++runs;
        db.execute("CREATE TABLE b(y);");
    });

    {
        // Two migrations on one connection plus one after reopening must together run each step
        // once, so `runs` ends at 2.
        DatabaseQueue queue(dir / "m.sqlite3");
        migrator.migrate(queue);
        migrator.migrate(queue);
    }
    DatabaseQueue reopened(dir / "m.sqlite3");
    migrator.migrate(reopened);

    EXPECT_EQ(runs, 2);
    // Applied names are read back in registration order.
    EXPECT_EQ(DatabaseMigrator::appliedMigrations(reopened), (Names{"v1", "v2"}));
}

TEST(DatabaseMigrator, FailedStepLeavesNeitherChangesNorRecordAndEarlierStepsStay) {
    const test::TempDir dir;
    DatabaseQueue queue(dir / "m.sqlite3");
    DatabaseMigrator migrator;
    migrator.registerMigration("v1", [](Database& db) { db.execute("CREATE TABLE a(x);"); });
    migrator.registerMigration("v2", [](Database& db) {
        db.execute("CREATE TABLE b(y);");
        // Fails after table b was created, so v2's changes must be rolled back with its record.
        db.execute("INSERT INTO missing VALUES (1);");
    });

    EXPECT_THROW(migrator.migrate(queue), DatabaseError);
    EXPECT_EQ(DatabaseMigrator::appliedMigrations(queue), (Names{"v1"}));
    const auto tables = queue.read([](Database& db) {
        return db.fetchAll("SELECT name FROM sqlite_master WHERE name IN ('a','b') ORDER BY name;");
    });
    // Only table a survives; b from the failed step is gone.
    EXPECT_EQ(tables, (std::vector<DatabaseRow>{{"a"}}));
}

TEST(DatabaseMigrator, RefusesTheSameNameTwice) {
    DatabaseMigrator migrator;
    migrator.registerMigration("v1", [](Database&) {});
    // The duplicate is refused at registration, before any database is touched.
    EXPECT_THROW(migrator.registerMigration("v1", [](Database&) {}), std::invalid_argument);
}

TEST(DatabaseMigrator, FreshFileHasNoAppliedSteps) {
    auto queue = DatabaseQueue::inMemory();
    EXPECT_TRUE(DatabaseMigrator::appliedMigrations(*queue).empty());
}

}  // namespace
}  // namespace parlo
