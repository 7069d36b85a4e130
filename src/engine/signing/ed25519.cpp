/*
 * Wraps OpenSSL's EVP interface for signing, verifying, hashing and random bytes, with fixed-size
 * arrays for keys, signatures and digests. Verification answers false on any failure, including a
 * key OpenSSL will not load, while the other operations assert success. Keys and contexts are
 * built for a single call and held in handles that free them on each way out.
 */
#include "engine/signing/ed25519.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "platform/exception.h"

namespace {

using KeyHandle = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using ContextHandle = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

KeyHandle PrivateKey(const Ed25519Seed& seed) {
  KeyHandle key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()),
                &EVP_PKEY_free);
  LAUNCHER_ASSERT(key != nullptr);
  return key;
}

}  // namespace

bool Ed25519Verify(const Ed25519PublicKey& key, std::string_view message,
                   const Ed25519Signature& signature) {
  const KeyHandle publicKey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()),
      &EVP_PKEY_free);
  const ContextHandle context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!publicKey || !context) return false;
  // Ed25519 hashes internally: no digest is named.
  return EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) == 1 &&
         EVP_DigestVerify(context.get(), signature.data(), signature.size(), Bytes(message),
                          message.size()) == 1;
}

Ed25519Signature Ed25519Sign(const Ed25519Seed& seed, std::string_view message) {
  const KeyHandle key = PrivateKey(seed);
  const ContextHandle context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  LAUNCHER_ASSERT(context != nullptr);
  // The OpenSSL calls sit inside the assertions, so LAUNCHER_ASSERT has to evaluate its argument
  // in every build; otherwise nothing would be signed.
  LAUNCHER_ASSERT(EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1);
  Ed25519Signature signature{};
  // Passed in as the room available and handed back as the bytes written; both must be 64.
  std::size_t length = signature.size();
  LAUNCHER_ASSERT(EVP_DigestSign(context.get(), signature.data(), &length, Bytes(message),
                                 message.size()) == 1 &&
                  length == signature.size());
  return signature;
}

Ed25519PublicKey Ed25519PublicKeyOf(const Ed25519Seed& seed) {
  // OpenSSL derives the public half while building the private key, so it only needs reading out.
  const KeyHandle key = PrivateKey(seed);
  Ed25519PublicKey publicKey{};
  std::size_t length = publicKey.size();
  LAUNCHER_ASSERT(EVP_PKEY_get_raw_public_key(key.get(), publicKey.data(), &length) == 1 &&
                  length == publicKey.size());
  return publicKey;
}

Blake2b512Digest Blake2b512(std::string_view bytes) {
  Blake2b512Digest digest{};
  // EVP_Digest reports this length but takes no capacity, so the array must already have room for
  // all 64 bytes.
  unsigned int length = 0;
  LAUNCHER_ASSERT(EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_blake2b512(),
                             nullptr) == 1 &&
                  length == digest.size());
  return digest;
}

void FillRandom(std::uint8_t* bytes, std::size_t count) {
  LAUNCHER_ASSERT(RAND_bytes(bytes, static_cast<int>(count)) == 1);
}
