/*
 * Stores byte secrets in the Secret Service through libsecret's synchronous calls, with items
 * keyed by a service attribute and an account attribute under one schema. read, write and remove
 * each open their own connection through connect(). read and remove look items up through find(),
 * while write creates or replaces a single item in the default collection. GError results pass
 * through ErrorSlot, which frees the error and throws a KeychainError, and the unique_ptr aliases
 * release each GLib object on every exit path. Locked items and collections are reported as errors
 * and are never unlocked.
 */
#include "platform/linux/SecretServiceStore.hpp"

#include <memory>
#include <string>

#include <libsecret/secret.h>

#include "core/util/KeychainError.hpp"

namespace parlo {
namespace {

// Items carry the schema name as one more attribute, so lookups only ever see Parlo's own items.
const SecretSchema schema = {"org.parlo.Parlo.Secret",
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

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// Frees the list and drops the reference that each node holds on its item.
struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

// Collects a GError out-parameter and turns it into a KeychainError.
class ErrorSlot {
  public:
    GError** out() { return &raw_; }
    // Ownership is taken before any throw, so the error is freed either way and the slot is empty
    // again for reuse.
    void throwIfSet(const std::string& what) {
        ErrorPtr error(raw_);
        raw_ = nullptr;
        if (error) {
            throw KeychainError(what + ": " + error->message);
        }
    }
    // Frees an error that was set but never passed to throwIfSet.
    ~ErrorSlot() {
        if (raw_ != nullptr) {
            g_error_free(raw_);
        }
    }

  private:
    GError* raw_ = nullptr;
};

// The views are copied into strings because the C API needs null-terminated text.
AttributesPtr attributes(std::string_view service, std::string_view account) {
    const std::string serviceText(service);
    const std::string accountText(account);
    return AttributesPtr(secret_attributes_build(&schema, "service", serviceText.c_str(), "account",
                                                 accountText.c_str(), nullptr));
}

// The shared connection to the Secret Service, with an encrypted session for secrets.
GObjectPtr<SecretService> connect() {
    ErrorSlot error;
    GObjectPtr<SecretService> service(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
    error.throwIfSet("cannot reach the Secret Service");
    // A null service without any error is still treated as unreachable.
    if (!service) {
        throw KeychainError("cannot reach the Secret Service");
    }
    return service;
}

// Every matching item, locked or not, without unlocking anything.
ItemListPtr find(SecretService* service, std::string_view serviceName, std::string_view account,
                 SecretSearchFlags flags) {
    // SECRET_SEARCH_ALL returns every match instead of only the first, and the caller's flags are
    // added on top. No SECRET_SEARCH_UNLOCK is passed, so locked items stay locked.
    const auto query = attributes(serviceName, account);
    ErrorSlot error;
    ItemListPtr items(secret_service_search_sync(
        service, &schema, query.get(), static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | flags),
        nullptr, error.out()));
    error.throwIfSet("cannot search the keyring");
    return items;
}

}  // namespace

// Returns the bytes of the first unlocked match. Locked matches are skipped and turn into an error
// only when there is no unlocked match. Example: one locked and one unlocked item yield the
// unlocked item's secret; a lone locked item throws; no match gives nullopt.
std::optional<std::vector<std::uint8_t>> SecretServiceStore::read(std::string_view service,
                                                                  std::string_view account) {
    const auto connection = connect();
    const auto items = find(connection.get(), service, account, SECRET_SEARCH_LOAD_SECRETS);
    bool sawLocked = false;
    for (GList* node = items.get(); node != nullptr; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item)) {
            sawLocked = true;
            continue;
        }
        // The search loaded the secrets, so a null value on an unlocked item counts as a failure
        // rather than as an absent secret.
        const SecretValuePtr value(secret_item_get_secret(item));
        if (!value) {
            throw KeychainError("the keyring did not hand out the stored secret");
        }
        gsize length = 0;
        const auto* bytes =
            reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
        // The bytes are copied out before value is unreffed at the end of the scope.
        return std::vector<std::uint8_t>(bytes, bytes + length);
    }
    if (sawLocked) {
        throw KeychainError("the keyring that holds the secret is locked");
    }
    return std::nullopt;
}

void SecretServiceStore::write(std::string_view service, std::string_view account,
                               std::span<const std::uint8_t> secret) {
    const auto connection = connect();
    ErrorSlot error;
    const GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        connection.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
    error.throwIfSet("cannot open the default keyring");
    if (!collection) {
        // Creating one would ask the user for a new keyring password.
        throw KeychainError("there is no default keyring");
    }
    // A locked collection is refused here instead of letting the store ask for an unlock.
    if (secret_collection_get_locked(collection.get())) {
        throw KeychainError("the default keyring is locked");
    }
    const SecretValuePtr value(secret_value_new(reinterpret_cast<const gchar*>(secret.data()),
                                                static_cast<gssize>(secret.size()),
                                                "application/octet-stream"));
    const auto itemAttributes = attributes(service, account);
    const std::string label = std::string(service) + " " + std::string(account);
    // SECRET_ITEM_CREATE_REPLACE overwrites an item with the same attributes instead of adding a
    // second one; the returned item is only released.
    const GObjectPtr<SecretItem> item(
        secret_item_create_sync(collection.get(), &schema, itemAttributes.get(), label.c_str(),
                                value.get(), SECRET_ITEM_CREATE_REPLACE, nullptr, error.out()));
    error.throwIfSet("cannot store the secret");
}

void SecretServiceStore::remove(std::string_view service, std::string_view account) {
    const auto connection = connect();
    // Deletes every match, and with no match nothing happens. The first locked match stops the
    // loop with an error, and any matches before it stay deleted.
    const auto items = find(connection.get(), service, account, SECRET_SEARCH_NONE);
    for (GList* node = items.get(); node != nullptr; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item)) {
            throw KeychainError("the keyring that holds the secret is locked");
        }
        ErrorSlot error;
        secret_item_delete_sync(item, nullptr, error.out());
        error.throwIfSet("cannot remove the secret");
    }
}

}  // namespace parlo
