#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class LetterCase { Lower, Upper };

// Two hexadecimal digits per byte, the bytes in order.
std::string HexText(std::span<const std::uint8_t> bytes, LetterCase letters = LetterCase::Lower);

// Fills `bytes` from exactly two digits of either case per byte; false (and
// `bytes` untouched) for any other text.
bool ParseHex(std::string_view text, std::span<std::uint8_t> bytes);

}  // namespace platform
