#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "core/history/HistoryKeyStore.hpp"
#include "core/util/KeychainError.hpp"
#include "core/util/Uuid.hpp"
#include "platform/linux/SecretServiceStore.hpp"
#include "tests/platform/PrivateKeyring.hpp"
#include "tests/support/IsolatedKeyring.hpp"

namespace parlo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// These tests use the real keyring; outside scripts/test-session that would be the user's own,
// so they only run inside it.
class SecretServiceStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("PARLO_TEST_MIC_FIFO") == nullptr) {
            GTEST_SKIP() << "needs the keyring of scripts/test-session";
        }
    }

    // A service name no other test uses, so parallel tests never see each other's items.
    const std::string service = "Parlo test " + newUuidString();
    SecretServiceStore store;
};

// How many items the keyring holds for the attributes, counted with libsecret directly.
int itemsFor(std::string_view service, std::string_view account) {
    static const SecretSchema schema = {"org.parlo.Parlo.Secret",
                                        SECRET_SCHEMA_NONE,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    GError* error = nullptr;
    GList* items = secret_password_search_sync(&schema, SECRET_SEARCH_ALL, nullptr, &error,
                                               "service", std::string(service).c_str(), "account",
                                               std::string(account).c_str(), nullptr);
    if (error != nullptr) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return -1;
    }
    const int count = static_cast<int>(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return count;
}

TEST_F(SecretServiceStoreTest, BinarySecretsRoundTripAndAWriteReplacesTheItem) {
    const Bytes first = {0x00, 0xff, 0x10, 0x00, 0x80};
    const Bytes second(32, 0xab);

    EXPECT_EQ(store.read(service, "account"), std::nullopt);
    store.write(service, "account", first);
    EXPECT_EQ(store.read(service, "account"), first);
    store.write(service, "account", second);
    EXPECT_EQ(SecretServiceStore().read(service, "account"), second);
    EXPECT_EQ(itemsFor(service, "account"), 1);
    EXPECT_EQ(store.read(service, "other account"), std::nullopt);

    store.remove(service, "account");
    store.remove(service, "account");  // already gone: no error
    EXPECT_EQ(store.read(service, "account"), std::nullopt);
}

TEST_F(SecretServiceStoreTest, HistoryKeyIsCreatedOnceAndKeptAsOneItem) {
    // Under a service name of its own, removed afterwards: the session's own history key, which
    // other tests and the application use, stays as it is.
    test::IsolatedKeyring keyring(store);
    const HistoryKey first = HistoryKeyStore(keyring).loadOrCreateKey();
    const HistoryKey second = HistoryKeyStore(keyring).loadOrCreateKey();
    EXPECT_EQ(first, second);
    EXPECT_EQ(itemsFor(keyring.service("Parlo"), "history-encryption-key"), 1);
    const auto stored = store.read(keyring.service("Parlo"), "history-encryption-key");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, Bytes(first.bytes().begin(), first.bytes().end()));
}

// The next tests need a session bus of their own (a locked keyring or none at all must not
// disturb other tests sharing the session keyring), and libsecret binds to one bus per process,
// so each runs in a child process.
class SecretServiceStoreDeathTest : public SecretServiceStoreTest {
  protected:
    void SetUp() override {
        SecretServiceStoreTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

// 0 when `operation` throws a KeychainError with a reason.
int keychainErrorStatus(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const KeychainError& error) {
        return error.reason().empty() ? 2 : 0;
    } catch (...) {
        return 3;
    }
    return 1;
}

int withoutSessionBus() {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/parlo-bus", 1);
    return keychainErrorStatus([] { SecretServiceStore().read("Parlo", "x"); });
}

int withoutSecretService() {
    const test::PrivateKeyring session(test::PrivateKeyring::Keyring::none);
    return keychainErrorStatus([] { SecretServiceStore().write("Parlo", "x", Bytes(32)); });
}

// 0 when reading, writing and removing each fail because the keyring is locked.
int withLockedKeyring() {
    test::PrivateKeyring session(test::PrivateKeyring::Keyring::unlocked);
    SecretServiceStore store;
    store.write("Parlo", "x", Bytes(32, 1));
    session.lockDefaultKeyring();
    const std::function<void()> operations[] = {
        [&] { store.read("Parlo", "x"); },
        [&] { store.write("Parlo", "x", Bytes(32, 2)); },
        [&] { store.remove("Parlo", "x"); },
    };
    int status = 0;
    for (const auto& operation : operations) {
        try {
            operation();
            status = 1;
        } catch (const KeychainError& error) {
            if (error.reason().find("locked") == std::string::npos) {
                status = 2;
            }
        }
    }
    return status;
}

// std::exit skips destructors, so each function above stops its services before returning.
TEST_F(SecretServiceStoreDeathTest, NoSessionBusIsAKeychainError) {
    EXPECT_EXIT(std::exit(withoutSessionBus()), ::testing::ExitedWithCode(0), "");
}

TEST_F(SecretServiceStoreDeathTest, BusWithoutSecretServiceIsAKeychainError) {
    EXPECT_EXIT(std::exit(withoutSecretService()), ::testing::ExitedWithCode(0), "");
}

TEST_F(SecretServiceStoreDeathTest, LockedKeyringIsAKeychainErrorAndNeverPrompts) {
    EXPECT_EXIT(std::exit(withLockedKeyring()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace parlo
