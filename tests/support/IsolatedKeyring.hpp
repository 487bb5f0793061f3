#ifndef PARLO_TESTS_SUPPORT_ISOLATEDKEYRING_HPP
#define PARLO_TESTS_SUPPORT_ISOLATEDKEYRING_HPP

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/util/SecretStore.hpp"
#include "core/util/Uuid.hpp"

namespace parlo::test {

// The real keyring, with every item of this object under a service name of its own ("Parlo"
// becomes "Parlo test <uuid> Parlo"), so tests sharing the session keyring never see each
// other's history key; the items written are removed when it is destroyed.
class IsolatedKeyring final : public SecretStore {
  public:
    explicit IsolatedKeyring(SecretStore& keyring)
        : keyring_(keyring), prefix_("Parlo test " + newUuidString() + " ") {}
    ~IsolatedKeyring() override {
        for (const auto& [service, account] : written_) {
            try {
                keyring_.remove(service, account);
            } catch (...) {
                // The session's keyring goes with the session anyway.
            }
        }
    }
    IsolatedKeyring(const IsolatedKeyring&) = delete;
    IsolatedKeyring& operator=(const IsolatedKeyring&) = delete;

    // The service name the keyring itself holds the items of `service` under.
    std::string service(std::string_view service) const { return prefix_ + std::string(service); }

    std::optional<std::vector<std::uint8_t>> read(std::string_view service,
                                                  std::string_view account) override {
        return keyring_.read(this->service(service), account);
    }
    void write(std::string_view service, std::string_view account,
               std::span<const std::uint8_t> secret) override {
        keyring_.write(this->service(service), account, secret);
        const std::lock_guard lock(mutex_);
        written_.emplace(this->service(service), std::string(account));
    }
    void remove(std::string_view service, std::string_view account) override {
        keyring_.remove(this->service(service), account);
    }

  private:
    SecretStore& keyring_;
    const std::string prefix_;
    std::mutex mutex_;
    std::set<std::pair<std::string, std::string>> written_;
};

}  // namespace parlo::test

#endif
