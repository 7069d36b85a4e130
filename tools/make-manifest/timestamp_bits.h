#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The launcher reads an entry's timestamp as the 64-bit pattern of a double,
// written as 16 hexadecimal digits, most significant first, and only ever
// compares timestamps: a newer file has a greater one.

// Seconds since the Unix epoch, with the fraction, of a time in nanoseconds.
double TimestampOf(std::int64_t nanoseconds);

std::string TimestampHex(double timestamp);
// The double of 16 hexadecimal digits, or nothing for any other text.
std::optional<double> TimestampFromHex(std::string_view digits);
