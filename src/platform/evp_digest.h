#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// A digest computed by the crypto library. Every step reports whether the
// library took it: callers for which a failure is impossible assert, others
// give up. Md5 and Sha256 name the two the launcher uses.
class EvpDigest {
 public:
  enum class Kind { Md5, Sha256 };

  explicit EvpDigest(Kind kind);
  ~EvpDigest();
  EvpDigest(const EvpDigest&) = delete;
  EvpDigest& operator=(const EvpDigest&) = delete;

  // Starts (or starts over) a digest.
  bool Start();
  bool Add(const void* data, std::size_t size);

 protected:
  // Ends the digest into exactly `size` bytes at `out`.
  bool FinishInto(std::uint8_t* out, std::size_t size);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace platform
