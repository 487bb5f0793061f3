#ifndef PARLO_CLI_EMPTYSECRETSTORE_HPP
#define PARLO_CLI_EMPTYSECRETSTORE_HPP

#include "core/util/KeychainError.hpp"
#include "core/util/SecretStore.hpp"

namespace parlo {

// A keyring with nothing in it that takes nothing, for a command line run without the desktop's
// keyring: a language-model server that needs an API key then answers that it is missing.
class EmptySecretStore final : public SecretStore {
  public:
    std::optional<std::vector<std::uint8_t>> read(std::string_view, std::string_view) override {
        return std::nullopt;
    }
    void write(std::string_view, std::string_view, std::span<const std::uint8_t>) override {
        throw KeychainError("no keyring in this process");
    }
    void remove(std::string_view, std::string_view) override {}
};

}  // namespace parlo

#endif
