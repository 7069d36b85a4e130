#pragma once

#include <array>
#include <cstdint>

#include "platform/evp_digest.h"

namespace platform {

using Md5Digest = std::array<std::uint8_t, 16>;

// An MD5 computation (see EvpDigest).
class Md5 : public EvpDigest {
 public:
  Md5() : EvpDigest(Kind::Md5) {}
  bool Finish(Md5Digest& digest) { return FinishInto(digest.data(), digest.size()); }
};

}  // namespace platform
