/*
 * Builds manifest entries, tells the size and name suffix of the form in which an entry is
 * fetched, and defines the order of entries. The digest parsers fill a local value and assign it
 * last, so a text that makes them throw leaves the entry's digest as it was.
 */
#include "engine/manifest/file_record.h"

#include <utility>

#include "platform/exception.h"
#include "platform/hex.h"
#include "platform/locale_compare.h"

namespace {

constexpr std::size_t kHashDigits = 32;

// The value of one digit after lower-casing, or -1 when it is not one.
int HexDigitValue(char digit) {
  if (digit >= 'A' && digit <= 'Z') digit = static_cast<char>(digit - 'A' + 'a');
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

}  // namespace

File::File(bool critical, bool once, std::u16string path, std::string_view hashText,
           std::int64_t size, double timestamp)
    : critical(critical), once(once), path(std::move(path)), size(size), timestamp(timestamp) {
  // Throws on a malformed digest, so this constructor yields no entry without a parsed one.
  ParseHash(*this, hashText);
}

std::int64_t File::FetchSize() const {
  switch (form) {
    case Form::Zst:
      return zsize;
    case Form::Patch:
      // In the Patch form, patch must be a valid index into patches; it is not checked here or in
      // FetchSuffix.
      return patches[patch].size;
    case Form::Bz2:
      break;
  }
  return size;
}

std::string File::FetchSuffix() const {
  switch (form) {
    case Form::Zst:
      return ".zst";
    case Form::Patch:
      return "." + platform::HexText(patches[patch].base) + ".zpatch";
    case Form::Bz2:
      break;
  }
  return ".bz2";
}

void ParseHash(File& entry, std::string_view hashText) {
  const auto invalid = [hashText] {
    return platform::Exception("Invalid hash: " + std::string(hashText));
  };
  if (hashText.size() != kHashDigits) throw invalid();
  std::array<std::uint8_t, 16> hash{};
  for (std::size_t k = 0; k < hash.size(); ++k) {
    const int high = HexDigitValue(hashText[2 * k]);
    if (high < 0) throw invalid();
    const int low = HexDigitValue(hashText[2 * k + 1]);
    if (low < 0) throw invalid();
    // The first digit is the high half: "1f" gives 16 * 1 + 15 = 31.
    hash[k] = static_cast<std::uint8_t>(16 * high + low);
  }
  entry.hash = hash;
}

void ParseSha256(File& entry, std::string_view hashText) {
  platform::Sha256Digest digest{};
  if (!platform::ParseHex(hashText, digest)) {
    throw platform::Exception("Invalid hash: " + std::string(hashText));
  }
  entry.sha256 = digest;
}

bool FileLess::operator()(const File& a, const File& b) const {
  // An empty path sorts before the others and two empty ones are equivalent, which keeps the order
  // strict. Paths differing only in case are equivalent as well.
  if (a.path.empty() || b.path.empty()) return a.path.empty() && !b.path.empty();
  return platform::CompareTextNoCase(a.path, b.path) < 0;
}
