/*
 * Tests how the history key is kept in the secret store and how the store opener depends on it.
 * HistoryKeyStore reads the key from one fixed item and creates and writes a random key only when
 * none exists. Concurrent first calls must settle on a single write. Keyring errors, and an item
 * that is not a valid key, surface as KeychainError without changing the store. HistoryStoreOpener
 * returns null while no key is available or the database cannot be opened, and keeps the store
 * once it has opened it.
 */
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/history/HistoryKeyStore.hpp"
#include "core/history/HistoryStoreOpener.hpp"
#include "core/util/KeychainError.hpp"
#include "tests/support/InMemorySecretStore.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Item = test::InMemorySecretStore::Key;
// The item the key is stored under; tests look it up and also write a foreign value to it
// directly.
const Item historyItem{"Parlo", "history-encryption-key"};

TEST(HistoryKeyStore, CreatesOneKeyOnceAndReturnsItAfterwards) {
    test::InMemorySecretStore secrets;
    HistoryKeyStore keys(secrets);

    const HistoryKey first = keys.loadOrCreateKey();
    // A second, fresh HistoryKeyStore on the same secrets must read the stored key rather than
    // generate one, so only one write occurs.
    const HistoryKey second = HistoryKeyStore(secrets).loadOrCreateKey();

    EXPECT_EQ(first, second);
    const auto items = secrets.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.at(historyItem),
              std::vector<std::uint8_t>(first.bytes().begin(), first.bytes().end()));
    EXPECT_EQ(secrets.writes(), 1);
}

TEST(HistoryKeyStore, ConcurrentFirstCallsAgreeOnOneKey) {
    test::InMemorySecretStore secrets;
    HistoryKeyStore keys(secrets);
    // Pre-filled with a random key so every slot holds a valid HistoryKey before the threads
    // overwrite it.
    std::vector<HistoryKey> seen(4, HistoryKey::random());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] { seen[i] = keys.loadOrCreateKey(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& key : seen) {
        EXPECT_EQ(key, seen.front());
    }
    // A single write shows the threads did not each create and save their own key.
    EXPECT_EQ(secrets.writes(), 1);
}

TEST(HistoryKeyStore, KeyringFailuresAndForeignItemsThrowAndChangeNothing) {
    test::InMemorySecretStore secrets;
    HistoryKeyStore keys(secrets);

    secrets.failWith("the keyring is locked");
    try {
        keys.loadOrCreateKey();
        FAIL() << "no error from a locked keyring";
    } catch (const KeychainError& error) {
        EXPECT_EQ(error.reason(), "the keyring is locked");
    }
    secrets.failWith(std::nullopt);
    // A failed call leaves no partly written item behind.
    EXPECT_TRUE(secrets.items().empty());

    const std::vector<std::uint8_t> foreign(16, 7);
    secrets.write("Parlo", "history-encryption-key", foreign);
    // A 16-byte item is not a valid key; the store throws instead of replacing it, so the existing
    // item stays byte for byte.
    EXPECT_THROW(keys.loadOrCreateKey(), KeychainError);
    EXPECT_EQ(secrets.items().at(historyItem), foreign);
}

TEST(HistoryStoreOpener, RetriesUntilItOpensThenKeepsTheSameStore) {
    const test::TempDir dir;
    test::InMemorySecretStore secrets;
    HistoryStoreOpener opener(secrets, dir / "history.sqlite3");

    secrets.failWith("no Secret Service on the session bus");
    EXPECT_EQ(opener.store(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "history.sqlite3"));  // nothing without a key
    secrets.failWith(std::nullopt);

    const auto store = opener.store();
    ASSERT_NE(store, nullptr);
    // Later calls return the same store pointer rather than opening the database again.
    EXPECT_EQ(opener.store(), store);
}

TEST(HistoryStoreOpener, DamagedDatabaseMeansNoStoreAndIsNotTouched) {
    const test::TempDir dir;
    // 2048 bytes of filler are not a database, so opening fails; the unchanged size shows the file
    // was neither truncated nor rebuilt.
    std::ofstream(dir / "history.sqlite3") << std::string(2048, 'z');
    test::InMemorySecretStore secrets;
    HistoryStoreOpener opener(secrets, dir / "history.sqlite3");
    EXPECT_EQ(opener.store(), nullptr);
    EXPECT_EQ(std::filesystem::file_size(dir / "history.sqlite3"), 2048u);
}

}  // namespace
}  // namespace parlo
