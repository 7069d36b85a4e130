/*
 * Converts single manifest values between their in-memory and written forms. The two timestamp
 * functions are inverses that go through the bit pattern of the double, so no decimal rounding
 * takes place. The functions keep no state and can be called in any order.
 */
#include "engine/manifest/manifest_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>

#include "platform/hex.h"

namespace {

constexpr std::size_t kTimestampDigits = 16;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string Replaced(std::string_view text, char from, char to) {
  std::string replaced(text);
  std::ranges::replace(replaced, from, to);
  return replaced;
}

}  // namespace

std::string TimestampHex(double timestamp) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(timestamp);
  std::array<std::uint8_t, kTimestampDigits / 2> bytes{};  // most significant first
  // Filled from the last byte backwards while the low bits are shifted out: 1.0 has the pattern
  // 0x3FF0000000000000 and comes out as 3F F0 followed by six zero bytes.
  for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte, bits >>= 8) {
    *byte = static_cast<std::uint8_t>(bits);
  }
  return platform::HexText(bytes);
}

std::optional<double> TimestampFromHex(std::string_view digits) {
  // These checks also cover the conversion below, whose result is not looked at: 16 digits cannot
  // overflow 64 bits, and from_chars alone would read "12x" as 0x12.
  if (digits.empty() || digits.size() > kTimestampDigits ||
      !std::ranges::all_of(digits, IsHexDigit)) {
    return std::nullopt;
  }
  std::uint64_t bits = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
  return std::bit_cast<double>(bits);
}

std::string ManifestPath(std::string_view slashPath) {
  return Replaced(slashPath, '/', '\\');
}

std::string SlashPath(std::string_view manifestPath) {
  return Replaced(manifestPath, '\\', '/');
}

std::string EscapedAttribute(std::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  // A single pass never looks at its own output, so the "&" of an inserted entity is not escaped
  // again.
  for (const char c : value) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}
