#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/evp_digest.h"

namespace platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

// A SHA-256 computation (see EvpDigest).
class Sha256 : public EvpDigest {
 public:
  Sha256() : EvpDigest(Kind::Sha256) {}
  bool Finish(Sha256Digest& digest) { return FinishInto(digest.data(), digest.size()); }
};

// 64 lower-case hexadecimal digits.
std::string Sha256Hex(const Sha256Digest& digest);

// The digest of 64 hexadecimal digits of either case; nothing for any other text.
bool ParseSha256Hex(std::string_view text, Sha256Digest& digest);

}  // namespace platform
