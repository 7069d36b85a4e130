#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 <-> UTF-16 without any length limit. Invalid input sequences become
// U+FFFD, so no input is ever refused.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The code point that starts at text[i], moving i past it: a surrogate pair
// gives one code point, a lone surrogate is returned as it stands.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i);

// A number in decimal, as message boxes show system error codes.
std::u16string DecimalText(long long value);

// The system's 8-bit code page: UTF-8 on POSIX systems, so the conversions
// keep every character; the ANSI code page on Windows, where a character it
// lacks becomes "?".
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view bytes);

}  // namespace platform
