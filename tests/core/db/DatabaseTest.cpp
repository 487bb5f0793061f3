/*
 * Tests Database, a SQLite wrapper. It checks that values bound to ? placeholders come back with
 * the same type and bytes, and that scripts use their arguments in order and reject count
 * mismatches. It also checks owner-only permissions on new files and that constraint errors name
 * the SQLite code and statement but hide bound values. Finally it checks that unusable files fail
 * with an error saying whether the file itself is damaged.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "core/db/Database.hpp"
#include "core/db/DatabaseError.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

TEST(Database, ValuesRoundTripThroughBoundArgumentsWithoutChangingTheStatement) {
    const test::TempDir dir;
    Database db(dir / "values.sqlite3");
    db.execute("CREATE TABLE t(v);");

    // Bound as a value, so its quote and DROP stay data: the table survives and the text is stored
    // unchanged.
    const std::string hostile = "x'); DROP TABLE t; --";
    // Covers NULL, an integer beyond 2^53 that a double cannot hold exactly, a real, text, text
    // whose length of 4 keeps an embedded NUL byte, and a non-empty and an empty blob.
    const std::vector<DatabaseValue> values = {
        DatabaseValue(),
        DatabaseValue(std::int64_t{-9007199254740993}),
        DatabaseValue(2.5),
        DatabaseValue(hostile),
        DatabaseValue(std::string("é\0z", 4)),
        DatabaseValue(DatabaseValue::Blob{0, 1, 255}),
        DatabaseValue(DatabaseValue::Blob{}),
    };
    for (const auto& value : values) {
        db.execute("INSERT INTO t(v) VALUES (?);", {value});
    }

    std::vector<DatabaseValue> readBack;
    for (const auto& row : db.fetchAll("SELECT v FROM t ORDER BY rowid;")) {
        readBack.push_back(row.at(0));
    }
    EXPECT_EQ(readBack, values);  // an empty blob stays a blob, not NULL
    // Comparing against the bound text matches exactly the one stored row.
    EXPECT_EQ(db.fetchValue("SELECT COUNT(*) FROM t WHERE v = ?;", {hostile})->integer(), 1);
}

TEST(Database, ScriptsConsumeArgumentsInOrderAndCountsMustMatch) {
    const test::TempDir dir;
    Database db(dir / "script.sqlite3");
    // Arguments are consumed left to right across statements: 1 and "one" fill the first INSERT, 2
    // fills the second.
    db.execute(
        "CREATE TABLE t(a, b);"
        "INSERT INTO t VALUES (?, ?);"
        "INSERT INTO t VALUES (?, 'fixed');",
        {1, "one", 2});
    EXPECT_EQ(db.fetchAll("SELECT a, b FROM t ORDER BY a;"),
              (std::vector<DatabaseRow>{{1, "one"}, {2, "fixed"}}));

    EXPECT_THROW(db.execute("INSERT INTO t VALUES (?, ?);", {1}), DatabaseError);
    EXPECT_THROW(db.execute("INSERT INTO t VALUES (?, ?);", {1, 2, 3}), DatabaseError);
    // fetchAll refuses a script of more than one statement.
    EXPECT_THROW(db.fetchAll("SELECT a FROM t; SELECT b FROM t;"), DatabaseError);
    // Still two rows, so none of the refused calls inserted anything.
    EXPECT_EQ(db.fetchValue("SELECT COUNT(*) FROM t;")->integer(), 2);  // nothing half-done
    // fetchOne gives an empty optional when no row matches.
    EXPECT_FALSE(db.fetchOne("SELECT a FROM t WHERE a = ?;", {99}).has_value());
}

TEST(Database, NewFileIsOwnerOnlyWhateverTheUmask) {
    const test::TempDir dir;
    // Under umask 022 a new file would normally be 0644; the test expects 0600. The umask is
    // restored before any assertion can end the test.
    const mode_t previous = ::umask(022);
    {
        Database db(dir / "new.sqlite3");
        db.execute("CREATE TABLE t(v); INSERT INTO t VALUES (1);");
    }
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "new.sqlite3").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Database, ConstraintErrorsCarrySqliteCodeAndStatementButNotTheValues) {
    const test::TempDir dir;
    Database db(dir / "check.sqlite3");
    db.execute("CREATE TABLE t(v TEXT CHECK(v IN ('a','b')));");
    try {
        // The bound value must not appear in the error text, while the statement must.
        db.execute("INSERT INTO t VALUES (?);", {"secret-value"});
        FAIL() << "CHECK constraint not enforced";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.primaryCode(), SQLITE_CONSTRAINT);
        EXPECT_NE(std::string(error.what()).find("INSERT INTO t"), std::string::npos);
        EXPECT_EQ(std::string(error.what()).find("secret-value"), std::string::npos);
    }
}

TEST(Database, UnusableFilesFailWithAnErrorThatNamesTheDamage) {
    const test::TempDir dir;
    const auto garbage = dir / "garbage.sqlite3";
    // 4096 bytes of 'x' cannot be a SQLite header, so opening must fail as a damaged file.
    std::ofstream(garbage) << std::string(4096, 'x');
    try {
        Database db(garbage);
        FAIL() << "garbage accepted as a database";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.meansDamagedFile()) << error.what();
        // The message includes the file's path.
        EXPECT_NE(std::string(error.what()).find(garbage.string()), std::string::npos);
    }

    EXPECT_THROW(Database(dir / "missing-folder" / "db.sqlite3"), DatabaseError);
    try {
        // A folder fails to open but is not classified as a damaged file.
        Database folder(dir.path());
        FAIL() << "a folder opened as a database";
    } catch (const DatabaseError& error) {
        EXPECT_FALSE(error.meansDamagedFile()) << error.what();
    }
}

}  // namespace
}  // namespace parlo
