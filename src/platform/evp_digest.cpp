/*
 * Computes MD5 or SHA-256 through OpenSSL: the constructor picks the algorithm, Start resets the
 * context, Add feeds it and FinishInto ends it. If the context could not be allocated, each step
 * returns false.
 */
#include "platform/evp_digest.h"

#include <openssl/evp.h>

namespace platform {

struct EvpDigest::Context {
  const EVP_MD* algorithm;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> handle{EVP_MD_CTX_new(),
                                                                 &EVP_MD_CTX_free};
};

EvpDigest::EvpDigest(Kind kind)
    : context_(std::make_unique<Context>(
          Context{.algorithm = kind == Kind::Md5 ? EVP_md5() : EVP_sha256()})) {}

EvpDigest::~EvpDigest() = default;

bool EvpDigest::Start() {
  return context_->handle &&
         EVP_DigestInit_ex(context_->handle.get(), context_->algorithm, nullptr) == 1;
}

bool EvpDigest::Add(const void* data, std::size_t size) {
  return context_->handle && EVP_DigestUpdate(context_->handle.get(), data, size) == 1;
}

// The length is compared only after the library has written, so `out` must already have room for
// the whole digest.
bool EvpDigest::FinishInto(std::uint8_t* out, std::size_t size) {
  unsigned int length = 0;
  return context_->handle && EVP_DigestFinal_ex(context_->handle.get(), out, &length) == 1 &&
         length == size;
}

}  // namespace platform
