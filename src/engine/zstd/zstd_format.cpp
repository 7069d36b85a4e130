/*
 * Classifies a stream's opening bytes by prefix comparison.
 */
#include "engine/zstd/zstd_format.h"

ZstdStart CheckZstdStart(std::string_view bytes) {
  if (bytes.size() >= kZstdMagic.size()) {
    return bytes.substr(0, kZstdMagic.size()) == kZstdMagic ? ZstdStart::Zstd : ZstdStart::Other;
  }
  // Empty input is Undecided, as is 28 B5; 28 B6 is Other.
  return kZstdMagic.substr(0, bytes.size()) == bytes ? ZstdStart::Undecided : ZstdStart::Other;
}
