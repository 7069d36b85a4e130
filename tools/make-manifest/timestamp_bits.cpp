/*
 * Turns nanosecond times into doubles, and doubles into hexadecimal bit patterns and back without
 * losing a bit.
 */
#include "timestamp_bits.h"

#include <bit>
#include <charconv>
#include <cstdio>

double TimestampOf(std::int64_t nanoseconds) {
  constexpr std::int64_t kPerSecond = 1'000'000'000;
  // Seconds and remainder are converted apart, so that the large nanosecond count is never rounded
  // itself: 1'500'000'000 gives 1 + 0.5.
  return static_cast<double>(nanoseconds / kPerSecond) +
         static_cast<double>(nanoseconds % kPerSecond) / static_cast<double>(kPerSecond);
}

std::string TimestampHex(double timestamp) {
  // Sixteen digits and the terminating null.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(timestamp)));
  return digits;
}

std::optional<double> TimestampFromHex(std::string_view digits) {
  std::uint64_t bits = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, bits, 16);
  // from_chars accepts shorter numbers and stops at a bad character, hence the other two tests.
  if (digits.size() != 16 || error != std::errc() || stop != end) return std::nullopt;
  return std::bit_cast<double>(bits);
}
