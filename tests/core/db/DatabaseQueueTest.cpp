/*
 * Tests DatabaseQueue, which gives each read or write on one connection its own turn. A write
 * whose work throws any exception leaves no changes and rethrows that exception. Reading or
 * writing the queue from inside its own work throws logic_error instead of waiting on itself.
 * Concurrent turns from many threads never overlap.
 */
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/DatabaseError.hpp"
#include "core/db/DatabaseQueue.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

// read returns the work's value; value_or(-1) turns a non-integer count into -1 so it cannot pass
// as a real count.
std::int64_t countRows(DatabaseQueue& queue) {
    return queue.read([](Database& db) {
        return db.fetchValue("SELECT COUNT(*) FROM t;")->integer().value_or(-1);
    });
}

TEST(DatabaseQueue, WriteThatThrowsLeavesNothingBehind) {
    const test::TempDir dir;
    DatabaseQueue queue(dir / "q.sqlite3");
    queue.write([](Database& db) { db.execute("CREATE TABLE t(v UNIQUE);"); });

    EXPECT_THROW(queue.write([](Database& db) {
        db.execute("INSERT INTO t VALUES (1);");
        // One row is already in when this fails, so a count of 0 afterwards proves the whole write
        // was undone.
        db.execute("INSERT INTO t VALUES (1);");  // violates UNIQUE after one row went in
    }),
                 DatabaseError);
    EXPECT_THROW(queue.write([](Database& db) {
        db.execute("INSERT INTO t VALUES (2);");
        // A non-database exception also undoes the write and reaches the caller as its own type.
        throw std::runtime_error("caller gave up");
    }),
                 std::runtime_error);
    EXPECT_EQ(countRows(queue), 0);

    // The queue is usable again and commits normally.
    queue.write([](Database& db) { db.execute("INSERT INTO t VALUES (3);"); });
    EXPECT_EQ(countRows(queue), 1);
}

TEST(DatabaseQueue, WritesPersistAcrossConnections) {
    const test::TempDir dir;
    {
        DatabaseQueue queue(dir / "q.sqlite3");
        queue.write(
            [](Database& db) { db.execute("CREATE TABLE t(v); INSERT INTO t VALUES (7);"); });
    }
    DatabaseQueue reopened(dir / "q.sqlite3");
    EXPECT_EQ(countRows(reopened), 1);
}

TEST(DatabaseQueue, UsingTheQueueFromInsideItsOwnWorkFailsInsteadOfHanging) {
    auto queue = DatabaseQueue::inMemory();
    queue->write([](Database& db) { db.execute("CREATE TABLE t(v);"); });
    // countRows inside a write asks for a second turn while the first is held; the test expects
    // logic_error, not a deadlock.
    EXPECT_THROW(queue->write([&](Database&) { countRows(*queue); }), std::logic_error);
    // After the refused nested call, the queue still serves reads.
    EXPECT_EQ(countRows(*queue), 0);
}

// Read-modify-write from many threads: any overlap of two turns would lose increments.
TEST(DatabaseQueue, SerialisesConcurrentReadersAndWriters) {
    auto queuePointer = DatabaseQueue::inMemory();  // no disk flushes: many turns stay quick
    DatabaseQueue& queue = *queuePointer;
    queue.write(
        [](Database& db) { db.execute("CREATE TABLE t(n INTEGER); INSERT INTO t VALUES (0);"); });

    constexpr int threads = 4;
    constexpr int increments = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < increments; ++i) {
                queue.write([](Database& db) {
                    // Reading n and writing n + 1 in one turn: if two turns overlapped, both would
                    // read the same n and an increment would be lost.
                    const auto n = db.fetchValue("SELECT n FROM t;")->integer().value();
                    db.execute("UPDATE t SET n = ?;", {n + 1});
                });
                queue.read([](Database& db) { db.fetchAll("SELECT n FROM t;"); });
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    // 4 threads × 50 increments = 200 only if every read-modify-write ran alone.
    EXPECT_EQ(queue.read([](Database& db) { return db.fetchValue("SELECT n FROM t;")->integer(); }),
              threads * increments);
}

}  // namespace
}  // namespace parlo
