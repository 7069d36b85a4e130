/*
 * Converts a SHA-256 digest to 64 lowercase hex digits and back, the high half of each byte first;
 * parsing accepts either letter case.
 */
#include "platform/sha256.h"

namespace platform {

std::string Sha256Hex(const Sha256Digest& digest) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * digest.size());
  for (const std::uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

namespace {

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseSha256Hex(std::string_view text, Sha256Digest& digest) {
  if (text.size() != 2 * digest.size()) return false;
  Sha256Digest parsed{};
  for (std::size_t k = 0; k < parsed.size(); ++k) {
    const int high = HexValue(text[2 * k]);
    const int low = HexValue(text[2 * k + 1]);
    if (high < 0 || low < 0) return false;
    // "a7" gives 16 * 10 + 7 = 167.
    parsed[k] = static_cast<std::uint8_t>(16 * high + low);
  }
  // Assigned only after all digits have parsed, so a failure leaves the caller's digest unchanged.
  digest = parsed;
  return true;
}

}  // namespace platform
