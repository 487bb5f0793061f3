#ifndef PARLO_CORE_UPDATE_UPDATESIGNATURE_HPP
#define PARLO_CORE_UPDATE_UPDATESIGNATURE_HPP

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

struct evp_pkey_st;

namespace parlo {

// Checks that an update archive was signed by the publisher: an Ed25519 signature over the
// archive's bytes, against the public key built into Parlo.
class UpdateSignature {
  public:
    // nullopt unless `publicKey` is the base64 of a 32-byte Ed25519 public key.
    static std::optional<UpdateSignature> fromPublicKey(std::string_view publicKey);

    // Whether `signature` (base64 of 64 bytes) signs exactly these bytes.
    bool verifies(std::span<const std::uint8_t> bytes, std::string_view signature) const;

  private:
    struct KeyFree {
        void operator()(evp_pkey_st* key) const;
    };
    explicit UpdateSignature(std::shared_ptr<evp_pkey_st> key) : key_(std::move(key)) {}

    std::shared_ptr<evp_pkey_st> key_;  // immutable once made; copies share it
};

}  // namespace parlo

#endif
