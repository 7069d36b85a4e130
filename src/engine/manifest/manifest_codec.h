#pragma once

#include <optional>
#include <string>
#include <string_view>

// How files.xml spells what it holds, shared by the engine, which reads the
// manifest, and make-manifest, which writes it.

// An entry's timestamp is the 64-bit pattern of a double, written as 16
// hexadecimal digits, most significant first. Launchers only ever compare
// timestamps: a newer file has a greater one.
std::string TimestampHex(double timestamp);
// The double of 1 to 16 hexadecimal digits (fewer digits are the low ones,
// as written by hand), or nothing for any other text: no sign, prefix or
// space.
std::optional<double> TimestampFromHex(std::string_view digits);

// A manifest path separates folders with "\"; the server's tree of streams
// and the client folder separate them with "/".
std::string ManifestPath(std::string_view slashPath);
std::string SlashPath(std::string_view manifestPath);

// A value to write between the double quotes of an attribute.
std::string EscapedAttribute(std::string_view value);
