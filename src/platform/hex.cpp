/*
 * Converts bytes to hexadecimal text and back, the high digit first.
 */
#include "platform/hex.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

int DigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

}  // namespace

std::string HexText(std::span<const std::uint8_t> bytes, LetterCase letters) {
  const std::string_view digits =
      letters == LetterCase::Lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const std::uint8_t byte : bytes) {
    // 0xA7 gives 'a' from its high four bits, then '7' from the low four.
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
  }
  return text;
}

bool ParseHex(std::string_view text, std::span<std::uint8_t> bytes) {
  if (text.size() != 2 * bytes.size()) return false;
  // Digits are parsed aside and copied at the end, so a bad one halfway cannot leave the caller's
  // bytes partly overwritten.
  std::vector<std::uint8_t> parsed(bytes.size());
  for (std::size_t k = 0; k < parsed.size(); ++k) {
    const int high = DigitValue(text[2 * k]);
    const int low = DigitValue(text[2 * k + 1]);
    if (high < 0 || low < 0) return false;
    // "a7" gives 16 * 10 + 7 = 167.
    parsed[k] = static_cast<std::uint8_t>(16 * high + low);
  }
  std::ranges::copy(parsed, bytes.begin());
  return true;
}

}  // namespace platform
