/*
 * Computes an MD5 digest through OpenSSL: Start readies the context, Add feeds it and Finish
 * writes the result. A context that could not be allocated makes each step return false.
 */
#include "platform/md5.h"

#include <openssl/evp.h>

namespace platform {

struct Md5::Context {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> handle{EVP_MD_CTX_new(),
                                                                 &EVP_MD_CTX_free};
};

Md5::Md5() : context_(std::make_unique<Context>()) {}

Md5::~Md5() = default;

bool Md5::Start() {
  return context_->handle && EVP_DigestInit_ex(context_->handle.get(), EVP_md5(), nullptr) == 1;
}

bool Md5::Add(const void* data, std::size_t size) {
  return context_->handle && EVP_DigestUpdate(context_->handle.get(), data, size) == 1;
}

bool Md5::Finish(Md5Digest& digest) {
  unsigned int length = 0;
  // The final call reports how many bytes it wrote; success requires that to equal the digest's
  // size.
  return context_->handle &&
         EVP_DigestFinal_ex(context_->handle.get(), digest.data(), &length) == 1 &&
         length == digest.size();
}

}  // namespace platform
