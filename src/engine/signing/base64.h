#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard base64 with padding, on one line, as minisign's files carry it.
std::string Base64Encode(std::string_view bytes);

// The bytes of a base64 text; nothing when it is not exactly the canonical
// encoding of some bytes (wrong alphabet, length or padding, whitespace).
std::optional<std::string> Base64Decode(std::string_view text);
