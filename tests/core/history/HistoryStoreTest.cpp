/*
 * Tests the encrypted SQLite history store. Records are stored with their texts sealed under a
 * HistoryKey and read back newest first, with timestamps cut to whole seconds. Rows that cannot be
 * opened with the current key are skipped on read but are still counted, purged and deleted.
 * Search trims the query and matches either text regardless of case. The file is created with
 * owner-only permissions, is left alone when it is not a database, and one store may be shared
 * between threads.
 */
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/db/DatabaseError.hpp"
#include "core/db/DatabaseQueue.hpp"
#include "core/history/HistoryStore.hpp"
#include "core/util/ReadFile.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

// A time point the given number of seconds after the clock's epoch.
Clock::TimePoint at(std::int64_t seconds) {
    return Clock::TimePoint(std::chrono::seconds(seconds));
}

// Fixes the application and shape, so tests vary only the id, time and texts.
HistoryRecord record(std::string id, std::int64_t seconds, std::string raw = "raw text",
                     std::string polished = "Polished text.") {
    return HistoryRecord{std::move(id), at(seconds),    "org.gnome.TextEditor", "generic",
                         "Generic",     std::move(raw), std::move(polished)};
}

std::vector<std::string> idsOf(const std::vector<HistoryRecord>& records) {
    std::vector<std::string> ids;
    for (const auto& r : records) {
        ids.push_back(r.id);
    }
    return ids;
}

using Ids = std::vector<std::string>;

// Each test gets a fresh directory, a database path inside it and a new random key.
class HistoryStoreTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::filesystem::path file = dir / "history.sqlite3";
    HistoryKey key = HistoryKey::random();
};

TEST_F(HistoryStoreTest, RecordsComeBackNewestFirstWithWholeSecondsAndTextsNeverStoredInClear) {
    HistoryStore store(file, key);
    auto fractional = record("A", 1'700'000'000, "secret raw marker", "secret polished marker");
    // 750 ms past the second and no application, to check that truncation happens and that an
    // absent optional survives the round trip.
    fractional.createdAt += std::chrono::milliseconds(750);
    fractional.appBundleID.reset();
    store.add(fractional);
    store.add(record("B", 1'700'000'100));

    const auto records = store.all();
    ASSERT_EQ(idsOf(records), (Ids{"B", "A"}));
    EXPECT_NE(records[1], fractional);  // the fraction is dropped
    auto truncated = fractional;
    truncated.createdAt = at(1'700'000'000);
    EXPECT_EQ(records[1], truncated);  // absent application included

    // Scanning the raw file for the marker phrases shows that neither text is written in plain
    // form.
    const std::string bytes = readWholeFile(file);
    EXPECT_EQ(bytes.find("secret raw marker"), std::string::npos);
    EXPECT_EQ(bytes.find("secret polished marker"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Permission bits 0600 mean read and write for the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(HistoryStoreTest, SameIdReplacesAndDeletesTargetOneRecord) {
    HistoryStore store(file, key);
    store.add(record("A", 100, "first"));
    // The second add with id A replaces the first, so the count is 2 and A's raw text is "second".
    store.add(record("A", 200, "second"));
    store.add(record("B", 150));
    EXPECT_EQ(store.count(), 2);
    EXPECT_EQ(store.all().at(0).raw, "second");

    store.remove("B");
    // Removing an unknown id does nothing and does not throw.
    store.remove("never there");
    EXPECT_EQ(idsOf(store.all()), (Ids{"A"}));
    store.clearAll();
    EXPECT_EQ(store.count(), 0);
}

TEST_F(HistoryStoreTest, PurgeKeepsTheRecordAtTheExactCutoffSecond) {
    HistoryStore store(file, key);
    store.add(record("older", 999));
    store.add(record("at-cutoff", 1000));
    store.add(record("newer", 1001));

    // A cutoff of 1000.9 s falls in second 1000. Stored times are whole seconds, so the record at
    // 1000 is kept and only the one at 999 goes.
    store.purge(at(1000) + std::chrono::milliseconds(900));  // same second as the cutoff
    EXPECT_EQ(idsOf(store.all()), (Ids{"newer", "at-cutoff"}));
}

TEST_F(HistoryStoreTest, AnotherKeyShowsNothingButCountsAndDeletesEverything) {
    {
        HistoryStore store(file, key);
        store.add(record("A", 100));
        store.add(record("B", 200));
        store.add(record("C", 300));
    }
    // A fresh random key cannot open rows sealed with the first one.
    HistoryStore reopened(file, HistoryKey::random());
    EXPECT_TRUE(reopened.all().empty());
    EXPECT_TRUE(reopened.search("raw").empty());
    EXPECT_EQ(reopened.count(), 3);

    // Purging by time works without decrypting: A at 100 goes, then removing B leaves only C.
    reopened.purge(at(150));
    reopened.remove("B");
    EXPECT_EQ(reopened.count(), 1);
    reopened.clearAll();
    EXPECT_EQ(reopened.count(), 0);
}

TEST_F(HistoryStoreTest, RecentCountsRowsBeforeSkippingUnreadableOnes) {
    HistoryStore store(file, key);
    store.add(record("A", 100));
    store.add(record("B", 200));
    store.add(record("C", 300));
    // Writes straight to the table: B gets a 40-byte blob that will not authenticate, and C a
    // createdAt far beyond what the clock can hold.
    DatabaseQueue(file).write([](Database& db) {
        db.execute("UPDATE history SET polishedSealed = ? WHERE id = 'B';",
                   {DatabaseValue::Blob(40, 0x5a)});
        db.execute("UPDATE history SET createdAt = ? WHERE id = 'C';",  // beyond the clock
                   {std::numeric_limits<std::int64_t>::max()});
    });

    EXPECT_TRUE(store.recent(0).empty());
    // recent(n) takes the n newest rows first and only then drops unreadable ones. For 2 the rows
    // are C and B, B fails, and only C remains; for 3, A joins. C's out-of-range time does not
    // make its row unreadable.
    EXPECT_EQ(idsOf(store.recent(2)), (Ids{"C"}));
    EXPECT_EQ(idsOf(store.recent(3)), (Ids{"C", "A"}));
    EXPECT_EQ(idsOf(store.all()), (Ids{"C", "A"}));
    EXPECT_EQ(store.count(), 3);
}

TEST_F(HistoryStoreTest, SearchTrimsAndIgnoresLetterCaseInEitherText) {
    HistoryStore store(file, key);
    store.add(record("raw-match", 100, "meeting at the école", "Meeting at school."));
    store.add(record("polished-match", 200, "uh deploy it", "please deploy kubernetes today"));
    store.add(record("neither", 300, "lunch", "Lunch."));

    // A query of only white space trims to empty and returns everything, in the same order as
    // all().
    EXPECT_EQ(idsOf(store.search("  \n ")), idsOf(store.all()));
    EXPECT_EQ(idsOf(store.search(" KUBERNETES\n")), (Ids{"polished-match"}));
    EXPECT_EQ(idsOf(store.search("ÉCOLE")), (Ids{"raw-match"}));
    // Each record has an n in one of its texts, and results come newest first.
    EXPECT_EQ(idsOf(store.search("N")), (Ids{"neither", "polished-match", "raw-match"}));
    // Quotes and SQL syntax in the query are matched as plain text, and no record contains them.
    EXPECT_TRUE(store.search("' OR 1=1 --").empty());
}

TEST_F(HistoryStoreTest, UnusableFileFailsToOpenAndIsLeftAsItWas) {
    std::ofstream(file) << std::string(3000, 'g');
    // Filler bytes are not a database; construction throws and the bytes stay as they were.
    EXPECT_THROW(HistoryStore(file, key), DatabaseError);
    EXPECT_EQ(readWholeFile(file), std::string(3000, 'g'));
}

TEST_F(HistoryStoreTest, SchemaIsTheOneEarlierVersionsWrote) {
    { HistoryStore store(file, key); }
    // Reads the schema catalogue. The table, its createdAt index and SQLite's automatic index for
    // a unique or primary key constraint must be the only objects.
    const auto sql = DatabaseQueue(file).read([](Database& db) {
        return db.fetchAll(
            "SELECT name FROM sqlite_master WHERE tbl_name = 'history' ORDER BY name;");
    });
    EXPECT_EQ(sql, (std::vector<DatabaseRow>{
                       {"history"}, {"history_createdAt"}, {"sqlite_autoindex_history_1"}}));
}

TEST_F(HistoryStoreTest, UsableFromSeveralThreadsAtOnce) {
    HistoryStore store(file, key);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                // Ids combine the thread and loop index, so all 15 adds remain separate records.
                store.add(record(std::to_string(t) + "-" + std::to_string(i), 100 + i));
                store.search("raw");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(store.all().size(), 15u);
}

TEST(HistoryStoreLocation, DatabaseFileIsInTheDataFolder) {
    const test::TempDir dir;
    const XdgPaths paths(dir / "config", dir / "data");
    // The data folder gets a subfolder for the app, and databaseFile creates it as a side effect.
    EXPECT_EQ(HistoryStore::databaseFile(paths), dir / "data" / "Parlo" / "history.sqlite3");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "Parlo"));
}

}  // namespace
}  // namespace parlo
