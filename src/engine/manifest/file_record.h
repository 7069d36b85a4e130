#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sha256.h"

// A patch the site offers for an entry: from the content with MD5 digest
// `base` to the entry's, in `size` bytes (<path>.<base>.zpatch).
struct PatchOffer {
  std::array<std::uint8_t, 16> base{};
  std::int64_t size = 0;
};

// The form in which a run fetches an entry's content.
enum class Form {
  Bz2,    // <path>.bz2, the whole file as bzip2
  Zst,    // <path>.zst, the whole file as zstd
  Patch,  // <path>.<md5 of the local file>.zpatch, applied to the local file
};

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
  std::int64_t zsize = 0;           // bytes of the entry's .zst form; 0: the site has none
  std::vector<PatchOffer> patches;  // from older contents to this one

  // What the run learns and decides about the entry. The check sets
  // localMd5 when it hashed a file that is not current; the download plan
  // sets form (and for a patch, the offer it takes).
  std::optional<std::array<std::uint8_t, 16>> localMd5;
  Form form = Form::Bz2;
  std::size_t patch = 0;  // Form::Patch: the index of the offer taken

  File() = default;
  // Raises platform::Exception "Invalid hash: <hashText>" for a digest that is
  // not exactly 32 hexadecimal digits.
  File(bool critical, bool once, std::u16string path, std::string_view hashText, std::int64_t size,
       double timestamp);

  bool IsEndMarker() const { return size == 0 && path.empty(); }
  // The bytes the run fetches for it in its form.
  std::int64_t FetchSize() const;
  // What the form adds to the entry's path on the site: ".bz2", ".zst" or
  // ".<base>.zpatch".
  std::string FetchSuffix() const;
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
