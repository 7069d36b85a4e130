/*
 * Hashes bytes with OpenSSL's SHA-1 and applies the repeating digest mask. The masked hash copies
 * one block at a time, unmasks the copy and feeds it to a running digest, so the input stays
 * untouched.
 */
#include "skin/pack_digest.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/exception.h"

namespace skin {

PackDigest Sha1Of(std::string_view bytes) {
  PackDigest digest{};
  unsigned int length = 0;
  LAUNCHER_ASSERT(
      EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha1(), nullptr) == 1 &&
      length == digest.size());
  return digest;
}

PackDigest UnmaskedSha1Of(std::string_view scrambled, const PackDigest& digest) {
  constexpr std::size_t kBlockSize = std::size_t{1} << 16;
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        &EVP_MD_CTX_free);
  LAUNCHER_ASSERT(context && EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) == 1);
  std::string block;
  for (std::size_t at = 0; at < scrambled.size(); at += kBlockSize) {
    block.assign(scrambled.substr(at, kBlockSize));
    // The block's offset keeps the mask in step across blocks: 65536 mod 20 is 16, so the second
    // block starts at digest byte 16, not 0.
    ApplyPackMask(block, digest, at);
    LAUNCHER_ASSERT(EVP_DigestUpdate(context.get(), block.data(), block.size()) == 1);
  }
  PackDigest sha1{};
  unsigned int length = 0;
  LAUNCHER_ASSERT(EVP_DigestFinal_ex(context.get(), sha1.data(), &length) == 1 &&
                  length == sha1.size());
  return sha1;
}

void ApplyPackMask(std::string& body, const PackDigest& digest, std::size_t at) {
  // Reduced once here, then wrapped by hand in the loop, so k always stays a valid digest index.
  std::size_t k = at % digest.size();
  for (char& byte : body) {
    byte = static_cast<char>(static_cast<unsigned char>(byte) ^ digest[k]);
    if (++k == digest.size()) k = 0;
  }
}

}  // namespace skin
