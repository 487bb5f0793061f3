#ifndef PARLO_PLATFORM_LINUX_SECRETSERVICESTORE_HPP
#define PARLO_PLATFORM_LINUX_SECRETSERVICESTORE_HPP

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/util/SecretStore.hpp"

namespace parlo {

// Secrets in the desktop keyring through the freedesktop Secret Service (gnome-keyring, KWallet,
// KeePassXC), via libsecret. An item is found by the attributes service and account; new items
// go into the default keyring. Secrets travel over the session bus inside an encrypted transfer
// session, and are never logged.
//
// Never asks the user anything: a locked keyring is reported as a KeychainError rather than
// answered with an unlock prompt, so a dictation never waits on a dialog. Safe from any thread.
class SecretServiceStore final : public SecretStore {
  public:
    std::optional<std::vector<std::uint8_t>> read(std::string_view service,
                                                  std::string_view account) override;
    void write(std::string_view service, std::string_view account,
               std::span<const std::uint8_t> secret) override;
    void remove(std::string_view service, std::string_view account) override;
};

}  // namespace parlo

#endif
