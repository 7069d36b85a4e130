/*
 * Fixes the general digest computation to SHA-256 and gives its result a type of exactly 32 bytes.
 */
#pragma once

#include <array>
#include <cstdint>

#include "platform/evp_digest.h"

namespace platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

// A SHA-256 computation (see EvpDigest).
class Sha256 : public EvpDigest {
 public:
  Sha256() : EvpDigest(Kind::Sha256) {}
  bool Finish(Sha256Digest& digest) { return FinishInto(digest.data(), digest.size()); }
};

}  // namespace platform
