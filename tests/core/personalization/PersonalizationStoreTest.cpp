/*
 * Tests the SQLite-backed store of dictionary terms and snippets. PersonalizationStore opens a
 * file, applies migrations through DatabaseMigrator and exposes a DatabaseQueue for reads and
 * writes. DictionaryStore and SnippetsStore work on top of it, stamping rows with the FakeClock's
 * time, and PersonalizationSnapshot reads both together. openForStartup moves a damaged file aside
 * and starts fresh, and falls back to a memory store when the path cannot be reached, logging one
 * line in either case.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/DatabaseError.hpp"
#include "core/db/DatabaseMigrator.hpp"
#include "core/personalization/DictionaryStore.hpp"
#include "core/personalization/PersonalizationSnapshot.hpp"
#include "core/personalization/PersonalizationStore.hpp"
#include "core/personalization/SnippetsStore.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/FakeClock.hpp"
#include "core/util/ReadFile.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Strings = std::vector<std::string>;

// Turns seconds since the clock's epoch into a time point, so fixed instants are easy to write.
Clock::TimePoint at(std::int64_t seconds) {
    return Clock::TimePoint(std::chrono::seconds(seconds));
}

class PersonalizationStoreTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    // A fixed start makes stored timestamps predictable; time moves only when a test calls
    // advance.
    FakeClock clock{at(1'700'000'000)};
    // Each test gets its own temporary folder, so the database file starts absent.
    std::filesystem::path file = dir / "brindlex.sqlite3";
};

// A file as the first released schema left it: only "v1" applied.
void writeVersion1File(const std::filesystem::path& file) {
    // Only "v1" is registered, so the file holds exactly the first schema. Its CHECK admits only
    // 'manual' and 'learned', yet the test later counts an imported row in the migrated file.
    DatabaseQueue queue(file);
    DatabaseMigrator migrator;
    migrator.registerMigration("v1", [](Database& db) {
        db.execute(R"(CREATE TABLE IF NOT EXISTS dictionary(
          term TEXT PRIMARY KEY,
          addedAt INTEGER NOT NULL,
          source TEXT NOT NULL CHECK(source IN ('manual','learned'))
        );
        CREATE TABLE IF NOT EXISTS snippets(
          cue TEXT PRIMARY KEY,
          body TEXT NOT NULL,
          addedAt INTEGER NOT NULL
        );)");
    });
    migrator.migrate(queue);
    // Rows with fixed times 100, 200 and 300 let the test check that migration keeps every value
    // byte for byte.
    queue.write([](Database& db) {
        db.execute(
            "INSERT INTO dictionary VALUES ('Kubernetes', 100, 'manual'), ('Zoë', 200, "
            "'learned');"
            "INSERT INTO snippets VALUES ('sig', 'Best, Ana', 300);");
    });
}

TEST_F(PersonalizationStoreTest, MigratingAVersion1FileKeepsEveryRowAndAcceptsImportedTerms) {
    writeVersion1File(file);

    // Opening applies the migrations still pending on the file, here only "v2".
    PersonalizationStore store(file, clock);
    const auto rows = store.queue().read([](Database& db) {
        return db.fetchAll("SELECT term, addedAt, source FROM dictionary ORDER BY term;");
    });
    EXPECT_EQ(rows,
              (std::vector<DatabaseRow>{{"Kubernetes", 100, "manual"}, {"Zoë", 200, "learned"}}));
    EXPECT_EQ(SnippetsStore(store).list(50),
              (std::map<std::string, std::string>{{"sig", "Best, Ana"}}));
    // Applied migrations are listed in the order they ran.
    EXPECT_EQ(DatabaseMigrator::appliedMigrations(store.queue()), (Strings{"v1", "v2"}));

    DictionaryStore dictionary(store);
    EXPECT_EQ(dictionary.importTerms({"kubectl"}), 1);
    EXPECT_EQ(dictionary.count(DictionaryStore::imported), 1);
}

TEST_F(PersonalizationStoreTest, ReopeningAMigratedFileChangesNothing) {
    {
        // The inner scope closes this store before the same file is opened again.
        PersonalizationStore store(file, clock);
        DictionaryStore(store).add("Parlo", DictionaryStore::manual);
    }
    // Reopening finds nothing to migrate and the stored term is still there.
    PersonalizationStore reopened(file, clock);
    EXPECT_EQ(DictionaryStore(reopened).list(), (Strings{"Parlo"}));
}

TEST_F(PersonalizationStoreTest, TermsAreExactBytesSortedInBinaryOrderAndKeepTheirFirstSource) {
    PersonalizationStore store(file, clock);
    DictionaryStore dictionary(store);
    dictionary.add("zoë", DictionaryStore::manual);
    dictionary.add("Zoë", DictionaryStore::manual);
    dictionary.add(" spaced ", DictionaryStore::manual);
    EXPECT_EQ(dictionary.importTerms({"Kafka"}), 1);
    dictionary.add("Kafka", DictionaryStore::manual);  // already there as 'imported'

    // No case folding and no trimming: "zoë", "Zoë" and " spaced " are all distinct. Byte order
    // puts space (0x20) before K, Z and then z. Kafka, added manually after the import, keeps its
    // imported source, so the imported count stays 1.
    EXPECT_EQ(dictionary.list(), (Strings{" spaced ", "Kafka", "Zoë", "zoë"}));
    EXPECT_EQ(dictionary.count(DictionaryStore::imported), 1);

    dictionary.removeAll(DictionaryStore::imported);
    dictionary.remove("zoë");
    // Removing a term that is not stored is not an error.
    dictionary.remove("never there");
    EXPECT_EQ(dictionary.list(), (Strings{" spaced ", "Zoë"}));

    // An unknown source is turned away by the database itself and surfaces as DatabaseError.
    EXPECT_THROW(dictionary.add("x", "guessed"), DatabaseError);
}

TEST_F(PersonalizationStoreTest, ImportCountsOnlyRowsActuallyAdded) {
    PersonalizationStore store(file, clock);
    DictionaryStore dictionary(store);
    dictionary.add("present", DictionaryStore::manual);

    // "new" twice in one batch counts once, and "present" already exists, so 1 row is added.
    EXPECT_EQ(dictionary.importTerms({"new", "new", "present"}), 1);
    EXPECT_EQ(dictionary.importTerms({"new", "present"}), 0);  // the same file again
    EXPECT_EQ(dictionary.importTerms({}), 0);
    // The manual term is not relabelled by being imported again.
    EXPECT_EQ(dictionary.count(DictionaryStore::manual), 1);
    EXPECT_EQ(dictionary.count(DictionaryStore::imported), 1);
}

TEST_F(PersonalizationStoreTest, SnippetsKeepTheirFirstTimeSoTheNewestFiftyStayStable) {
    PersonalizationStore store(file, clock);
    SnippetsStore snippets(store);
    // The loop runs from 0 to 50 inclusive, giving 51 cues. One second passes between them, so cue
    // i is stamped 1'700'000'000 + i.
    for (int i = 0; i <= 50; ++i) {  // 51 cues, cue0 the oldest
        snippets.set("cue" + std::to_string(i), "body");
        clock.advance(std::chrono::seconds(1));
    }
    // Setting an existing cue replaces its body but keeps its first time, so cue0 stays the oldest
    // and falls outside the newest fifty.
    snippets.set("cue0", "new body");  // keeps its old time

    const auto newest = snippets.list(50);
    EXPECT_EQ(newest.size(), 50u);
    EXPECT_FALSE(newest.contains("cue0"));
    EXPECT_EQ(newest.at("cue50"), "body");

    // A limit above the row count returns all 51 rows.
    EXPECT_EQ(snippets.list(100).at("cue0"), "new body");
    snippets.remove("cue0");
    EXPECT_EQ(snippets.list(100).size(), 50u);
}

TEST_F(PersonalizationStoreTest, SnapshotKeepsTheReadablePartWhenTheOtherFails) {
    PersonalizationStore store(file, clock);
    DictionaryStore dictionary(store);
    SnippetsStore snippets(store);
    dictionary.add("Kubernetes", DictionaryStore::manual);
    snippets.set("sig", "Best, Ana");
    EXPECT_EQ(PersonalizationSnapshot::read(dictionary, snippets),
              (Personalization{{"Kubernetes"}, {{"sig", "Best, Ana"}}}));

    // Dropping the table makes the snippet read fail while the dictionary stays readable.
    store.queue().write([](Database& db) { db.execute("DROP TABLE snippets;"); });
    EXPECT_EQ(PersonalizationSnapshot::read(dictionary, snippets),
              (Personalization{{"Kubernetes"}, {}}));
}

// ---------------------------------------------------------------------------------------------
// Start-up with a file that cannot be used

std::vector<std::filesystem::path> asideFiles(const std::filesystem::path& folder) {
    // Collects the files renamed aside, recognised by ".damaged-" in the name. Sorting puts a copy
    // before its "-journal" twin, since a name sorts before any longer name it prefixes.
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(PersonalizationStoreTest, DamagedFileIsMovedAsideWithItsJournalAndAFreshOneStarts) {
    struct Case {
        const char* name;
        void (*damage)(const std::filesystem::path&, FakeClock&);
    };
    // One case writes 5000 bytes of 0x7f that were never a database. The other builds a real file
    // with 2000 rows and cuts it to a third of its size.
    const Case cases[] = {
        {"garbage", [](const std::filesystem::path& f,
                       FakeClock&) { std::ofstream(f) << std::string(5000, '\x7f'); }},
        {"truncated",
         [](const std::filesystem::path& f, FakeClock& c) {
             {
                 // The inner scope closes the store so the file is complete on disk before it is
                 // truncated.
                 PersonalizationStore store(f, c);
                 std::vector<std::string> terms;
                 for (int i = 0; i < 2000; ++i) {
                     terms.push_back("term number " + std::to_string(i));
                 }
                 DictionaryStore(store).importTerms(terms);
             }
             std::filesystem::resize_file(f, std::filesystem::file_size(f) / 3);
         }},
    };
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        const test::TempDir folder;
        const auto damagedFile = folder / "brindlex.sqlite3";
        damage(damagedFile, clock);
        // A junk journal beside the file checks that it is moved or removed, not played back.
        std::ofstream(folder / "brindlex.sqlite3-journal") << std::string(600, '\x01');
        // The exact bytes are kept to compare against the copy moved aside.
        const std::string before = readWholeFile(damagedFile);
        CapturingLogger logger;

        const auto store = PersonalizationStore::openForStartup(damagedFile, clock, logger);

        ASSERT_EQ(logger.lines().size(), 1u);
        // rfind from position 0 returns 0 only when the line starts with the prefix.
        EXPECT_EQ(logger.lines()[0].rfind("PersonalizationStore failed: ", 0), 0u);
        const auto aside = asideFiles(folder.path());
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(readWholeFile(aside[0]), before);
        // SQLite may already have dropped a journal it could not use; one it left must not be
        // played back into the fresh database.
        EXPECT_FALSE(std::filesystem::exists(folder / "brindlex.sqlite3-journal"));
        // Any further aside file is the journal, named as the first one plus "-journal".
        for (std::size_t i = 1; i < aside.size(); ++i) {
            EXPECT_EQ(aside[i].string(), aside[0].string() + "-journal");
        }

        DictionaryStore dictionary(*store);
        dictionary.add("works", DictionaryStore::manual);
        // A second start-up at the same path sees the word just added, so the fresh database lives
        // at the original path.
        EXPECT_EQ(DictionaryStore(*PersonalizationStore::openForStartup(damagedFile, clock, logger))
                      .list(),
                  (Strings{"works"}));  // the fresh file is the real one
    }
}

TEST_F(PersonalizationStoreTest, UnreachableFileIsLeftAloneAndDictationGetsAMemoryStore) {
    // A plain file stands where a folder is needed, so the database path cannot be created.
    std::ofstream(dir / "not-a-folder") << "x";
    const auto unreachable = dir / "not-a-folder" / "brindlex.sqlite3";
    CapturingLogger logger;

    const auto store = PersonalizationStore::openForStartup(unreachable, clock, logger);

    ASSERT_EQ(logger.lines().size(), 1u);
    EXPECT_EQ(logger.lines()[0].rfind("PersonalizationStore failed: ", 0), 0u);
    // The blocking file keeps its content; nothing is moved aside in this case.
    EXPECT_EQ(readWholeFile(dir / "not-a-folder"), "x");
    DictionaryStore dictionary(*store);
    dictionary.add("still works", DictionaryStore::manual);
    // The fallback store still accepts and lists terms.
    EXPECT_EQ(dictionary.list(), (Strings{"still works"}));
}

TEST_F(PersonalizationStoreTest, DatabaseFileIsInTheDataFolderWhichIsCreated) {
    const XdgPaths paths(dir / "config", dir / "data");
    // The database sits under the data folder in a Parlo subfolder, which databaseFile creates.
    EXPECT_EQ(PersonalizationStore::databaseFile(paths),
              dir / "data" / "Parlo" / "brindlex.sqlite3");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "Parlo"));
}

}  // namespace
}  // namespace parlo
