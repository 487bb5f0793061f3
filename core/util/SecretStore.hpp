#ifndef PARLO_CORE_UTIL_SECRETSTORE_HPP
#define PARLO_CORE_UTIL_SECRETSTORE_HPP

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace parlo {

// Secrets kept in the system keyring, one item per (service, account). Implementations never log
// or copy a secret anywhere else. Every call may block on the keyring; failures throw
// KeychainError.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // nullopt when there is no such item.
    virtual std::optional<std::vector<std::uint8_t>> read(std::string_view service,
                                                          std::string_view account) = 0;
    // Adds the item, replacing an existing one.
    virtual void write(std::string_view service, std::string_view account,
                       std::span<const std::uint8_t> secret) = 0;
    // Removing a missing item is not an error.
    virtual void remove(std::string_view service, std::string_view account) = 0;
};

}  // namespace parlo

#endif
