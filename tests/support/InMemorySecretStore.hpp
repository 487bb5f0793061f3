/*
 * Keeps secrets in a map keyed by (service, account) pairs, all under one mutex so the store can
 * be shared across threads. read, write and remove first throw KeychainError while failWith has
 * set a reason, and otherwise act on the map; tests check the outcome through items and writes.
 */
#ifndef PARLO_TESTS_SUPPORT_INMEMORYSECRETSTORE_HPP
#define PARLO_TESTS_SUPPORT_INMEMORYSECRETSTORE_HPP

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/util/KeychainError.hpp"
#include "core/util/SecretStore.hpp"

namespace parlo::test {

// A keyring in memory for unit tests, which can be told to fail like a locked or missing one.
class InMemorySecretStore final : public SecretStore {
  public:
    using Key = std::pair<std::string, std::string>;

    std::optional<std::vector<std::uint8_t>> read(std::string_view service,
                                                  std::string_view account) override {
        const std::lock_guard lock(mutex_);
        // Checked under the lock, so a concurrent failWith either fails this call whole or not at
        // all.
        throwIfFailing();
        const auto found = items_.find(Key(service, account));
        if (found == items_.end()) {
            // A missing item is an empty answer, not an error.
            return std::nullopt;
        }
        return found->second;
    }
    void write(std::string_view service, std::string_view account,
               std::span<const std::uint8_t> secret) override {
        const std::lock_guard lock(mutex_);
        throwIfFailing();
        // Counted only after throwIfFailing passes, so a failing write does not count, but
        // rewriting the same bytes does.
        ++writes_;
        // assign replaces any earlier secret under the same pair instead of appending to it.
        items_[Key(service, account)].assign(secret.begin(), secret.end());
    }
    void remove(std::string_view service, std::string_view account) override {
        const std::lock_guard lock(mutex_);
        throwIfFailing();
        // Erasing an absent pair does nothing.
        items_.erase(Key(service, account));
    }

    void writeText(std::string_view service, std::string_view account, std::string_view text) {
        // The text's bytes are stored as they are, with no terminator: "abc" becomes three bytes.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        write(service, account, std::span<const std::uint8_t>(bytes, text.size()));
    }
    // While set, every call throws KeychainError with this reason.
    void failWith(std::optional<std::string> reason) {
        const std::lock_guard lock(mutex_);
        failure_ = std::move(reason);
    }
    // Returns a copy, so the test can inspect it after the lock is released.
    std::map<Key, std::vector<std::uint8_t>> items() const {
        const std::lock_guard lock(mutex_);
        return items_;
    }
    int writes() const {
        const std::lock_guard lock(mutex_);
        return writes_;
    }

  private:
    // Runs only with mutex_ already held by read, write or remove.
    void throwIfFailing() const {
        if (failure_) {
            throw KeychainError(*failure_);
        }
    }

    mutable std::mutex mutex_;
    std::map<Key, std::vector<std::uint8_t>> items_;
    std::optional<std::string> failure_;
    int writes_ = 0;
};

}  // namespace parlo::test

#endif
