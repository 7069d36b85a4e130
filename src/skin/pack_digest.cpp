#include "skin/pack_digest.h"

#include <openssl/evp.h>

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

void ApplyPackMask(std::string& body, const PackDigest& digest, std::size_t at) {
  for (std::size_t i = 0; i < body.size(); ++i) {
    body[i] =
        static_cast<char>(static_cast<unsigned char>(body[i]) ^ digest[(at + i) % digest.size()]);
  }
}

}  // namespace skin
