/*
 * Wraps an OpenSSL Ed25519 public key built from base64 text and checks signatures against it with
 * the one-shot EVP_DigestVerify. The key and the signature are both size-checked after decoding,
 * before OpenSSL sees them.
 */
#include "core/update/UpdateSignature.hpp"

#include <openssl/evp.h>

#include "core/util/Base64.hpp"

namespace parlo {
namespace {

constexpr std::size_t publicKeySize = 32;
constexpr std::size_t signatureSize = 64;

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

// Defined here so that the header needs only the forward-declared key type, not OpenSSL's headers.
void UpdateSignature::KeyFree::operator()(evp_pkey_st* key) const {
    EVP_PKEY_free(key);
}

std::optional<UpdateSignature> UpdateSignature::fromPublicKey(std::string_view publicKey) {
    const auto raw = base64Decode(publicKey);
    if (!raw || raw->size() != publicKeySize) {
        return std::nullopt;
    }
    std::shared_ptr<evp_pkey_st> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()),
        KeyFree());
    if (!key) {
        return std::nullopt;
    }
    return UpdateSignature(std::move(key));
}

bool UpdateSignature::verifies(std::span<const std::uint8_t> bytes,
                               std::string_view signature) const {
    const auto raw = base64Decode(signature);
    // A wrong length returns false before any OpenSSL work; 64 bytes are 88 base64 characters with
    // padding.
    if (!raw || raw->size() != signatureSize) {
        return false;
    }
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // Ed25519 signs the message itself, in one pass, with no separate digest.
    return context &&
           EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key_.get()) == 1 &&
           EVP_DigestVerify(context.get(), raw->data(), raw->size(), bytes.data(), bytes.size()) ==
               1;
}

}  // namespace parlo
