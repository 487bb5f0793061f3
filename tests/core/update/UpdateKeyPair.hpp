/*
 * Generates a fresh Ed25519 key pair with OpenSSL for each test, and gives its raw public key and
 * its signatures base64-encoded, the form an update feed carries. Tests sign archives with one
 * pair and configure the updater with its public key. A second instance gives a foreign key whose
 * signatures should not verify.
 */
#ifndef PARLO_TESTS_CORE_UPDATE_UPDATEKEYPAIR_HPP
#define PARLO_TESTS_CORE_UPDATE_UPDATEKEYPAIR_HPP

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <openssl/evp.h>

#include "core/util/Base64.hpp"

namespace parlo::test {

// A publisher's Ed25519 key pair made for one test; the private key never leaves memory.
class UpdateKeyPair {
  public:
    UpdateKeyPair() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
        if (!key_) {
            throw std::runtime_error("cannot make an Ed25519 key");
        }
    }

    std::string publicKey() const {
        // Ed25519 public keys are 32 raw bytes and signatures are 64, so fixed arrays fit exactly.
        std::array<std::uint8_t, 32> raw{};
        std::size_t size = raw.size();
        EVP_PKEY_get_raw_public_key(key_.get(), raw.data(), &size);
        return base64Encode(raw);
    }

    std::string sign(std::string_view bytes) const {
        const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
        std::array<std::uint8_t, 64> signature{};
        std::size_t size = signature.size();
        // Ed25519 signs the message whole, so no digest is named and DigestSign takes all the
        // bytes in one call.
        if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
            EVP_DigestSign(context.get(), signature.data(), &size,
                           reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size()) != 1) {
            throw std::runtime_error("cannot sign");
        }
        return base64Encode(signature);
    }

  private:
    struct KeyFree {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    struct ContextFree {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_PKEY, KeyFree> key_;
};

}  // namespace parlo::test

#endif
