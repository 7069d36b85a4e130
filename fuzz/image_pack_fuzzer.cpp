// The image pack resource, as the window loads it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "skin/pack_digest.h"
#include "skin/png_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Every other input fails the digest test at once. The first byte picks a
  // pack that carries its body's digest (the index walk is tested) or the
  // input exactly as stored.
  if (size == 0) return 0;
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    const skin::PackDigest digest = skin::Sha1Of(body);
    skin::ApplyPackMask(body, digest);
    body.append(digest.begin(), digest.end());
  }
  skin::ReadPngPack(body);
  return 0;
}
