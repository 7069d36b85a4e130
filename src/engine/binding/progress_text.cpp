#include "engine/binding/progress_text.h"

#include <charconv>

namespace {

// Fixed-point formatting like printf's "%.Nf", independent of the C locale.
std::string Fixed(double value, int decimals) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

std::string Amount(std::int64_t bytes) {
  if (bytes > 1'000'000'000) return Fixed(static_cast<double>(bytes) * 0.000000001, 1) + " GB";
  return Fixed(static_cast<double>(bytes) * 0.000001, 0) + " MB";
}

}  // namespace

std::u16string ManifestAmountText(std::int64_t received, std::int64_t total) {
  return Widen(Fixed(static_cast<double>(received) * 0.000001, 1) + " MB of " +
               Fixed(static_cast<double>(total) * 0.000001, 1) + " MB");
}

std::u16string DownloadAmountText(std::int64_t received, std::int64_t toReceive) {
  // Not capped: a server whose files are larger than announced shows more than 100.
  // Nothing announced (a launcher entry of size 0) counts as complete.
  const std::int64_t percent = toReceive != 0 ? received * 100 / toReceive : 100;
  return Widen(Amount(received) + " of " + Amount(toReceive) + " (" +
               std::to_string(static_cast<std::uint32_t>(percent)) + "%)");
}

std::u16string SpeedText(double bytesPerSecond) {
  if (bytesPerSecond < 1'000) return Widen(Fixed(bytesPerSecond, 0) + " B/s");
  if (bytesPerSecond < 1'000'000) return Widen(Fixed(bytesPerSecond * 0.001, 0) + " KB/s");
  return Widen(Fixed(bytesPerSecond * 0.000001, 1) + " MB/s");
}
