#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

// A SHA-256 computation, used the same way as Md5: every step reports whether
// the crypto library took it.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // Starts (or starts over) a digest.
  bool Start();
  bool Add(const void* data, std::size_t size);
  bool Finish(Sha256Digest& digest);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// 64 lower-case hexadecimal digits.
std::string Sha256Hex(const Sha256Digest& digest);

// The digest of 64 hexadecimal digits of either case; nothing for any other text.
bool ParseSha256Hex(std::string_view text, Sha256Digest& digest);

}  // namespace platform
