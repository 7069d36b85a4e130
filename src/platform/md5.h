#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

using Md5Digest = std::array<std::uint8_t, 16>;

// An MD5 computation. Every step reports whether the crypto library took it:
// callers for which a failure is impossible assert, others give up.
class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  // Starts (or starts over) a digest.
  bool Start();
  bool Add(const void* data, std::size_t size);
  bool Finish(Md5Digest& digest);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace platform
