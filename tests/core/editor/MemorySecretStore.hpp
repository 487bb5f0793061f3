#ifndef PARLO_TESTS_CORE_EDITOR_MEMORYSECRETSTORE_HPP
#define PARLO_TESTS_CORE_EDITOR_MEMORYSECRETSTORE_HPP

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "core/util/KeychainError.hpp"
#include "core/util/SecretStore.hpp"

namespace parlo::test {

// A keyring in memory; `failing` makes every call throw as a locked keyring would.
class MemorySecretStore final : public SecretStore {
  public:
    std::optional<std::vector<std::uint8_t>> read(std::string_view service,
                                                  std::string_view account) override {
        const std::lock_guard guard(mutex_);
        throwIfFailing();
        const auto found = items_.find({std::string(service), std::string(account)});
        if (found == items_.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    void write(std::string_view service, std::string_view account,
               std::span<const std::uint8_t> secret) override {
        const std::lock_guard guard(mutex_);
        throwIfFailing();
        items_[{std::string(service), std::string(account)}] =
            std::vector<std::uint8_t>(secret.begin(), secret.end());
    }
    void remove(std::string_view service, std::string_view account) override {
        const std::lock_guard guard(mutex_);
        throwIfFailing();
        items_.erase({std::string(service), std::string(account)});
    }

    void writeText(std::string_view service, std::string_view account, std::string_view text) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        write(service, account, std::span<const std::uint8_t>(bytes, text.size()));
    }
    void setFailing(bool failing) {
        const std::lock_guard guard(mutex_);
        failing_ = failing;
    }

  private:
    void throwIfFailing() const {
        if (failing_) {
            throw KeychainError("the keyring is locked");
        }
    }

    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::vector<std::uint8_t>> items_;
    bool failing_ = false;
};

}  // namespace parlo::test

#endif
