#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sha256.h"

// One manifest entry. A default File is the end marker of a work list and
// stands for "no self entry". Size 0 is reserved: the end marker carries it,
// and the check phase marks an entry it found current by setting it.
struct File {
  bool critical = false;
  bool once = false;
  std::u16string path;                  // relative to the client root, "\" between folders
  std::array<std::uint8_t, 16> hash{};  // MD5 of the decompressed content
  std::int64_t size = 0;                // bytes of the entry's .bz2 form
  double timestamp = 0.0;               // only ever compared
  // SHA-256 of the decompressed content, when the manifest names one; a
  // written file must match it as well as the MD5 digest.
  std::optional<platform::Sha256Digest> sha256;

  File() = default;
  // Raises platform::Exception "Invalid hash: <hashText>" for a digest that is
  // not exactly 32 hexadecimal digits.
  File(bool critical, bool once, std::u16string path, std::string_view hashText, std::int64_t size,
       double timestamp);

  bool IsEndMarker() const { return size == 0 && path.empty(); }
};

// Fills entry.hash from 32 hexadecimal digits of either case (pair k gives
// byte k, high half first). Raises "Invalid hash: <text>" otherwise.
void ParseHash(File& entry, std::string_view hashText);

// Fills entry.sha256 from 64 hexadecimal digits of either case. Raises
// "Invalid hash: <text>" otherwise.
void ParseSha256(File& entry, std::string_view hashText);

// Case-insensitive order of paths under the user's locale; paths that differ
// only in letter case are the same entry. An empty path sorts first.
struct FileLess {
  bool operator()(const File& a, const File& b) const;
};
