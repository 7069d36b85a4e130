#pragma once

#include <string>
#include <string_view>

// Conversions of manifest texts, limited as the request addresses and paths
// they feed: at most 4095 UTF-16 code units, or 4095 UTF-8 bytes. A text that
// needs the limit or more shows a "Warning" box with the text
// "Too long: \"...\"" and is cut (never inside a surrogate pair or inside a
// character's byte sequence). Called on the update worker thread.
constexpr std::size_t kMaxConvertedLength = 4095;

std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view text);
