/*
 * Turns a progress bar's range and position into pixel sides. FillLength yields the covered length
 * w along the direction of growth, and FillRect and PeakRect take that w to place the bar and its
 * peak. No state is kept between calls.
 */
#include "skin/progress_geometry.h"

#include <algorithm>

namespace skin {

std::optional<int> FillLength(std::int64_t min, std::int64_t max, std::int64_t position,
                              int extent) {
  if (position <= min || max <= min) return std::nullopt;
  const std::int64_t capped = std::min(position, max);
  // Both differences are positive and fit in 64 unsigned bits; their product
  // with a 32-bit extent needs 96.
  // NOLINTNEXTLINE(modernize-use-using): -Wpedantic takes __int128 in an __extension__ typedef
  __extension__ typedef unsigned __int128 Wide;
  // Unsigned subtraction gives the true distance even where the signed one would overflow: from
  // the lowest to the highest 64-bit value it is 2^64 - 1.
  const auto done = static_cast<std::uint64_t>(capped) - static_cast<std::uint64_t>(min);
  const auto range = static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min);
  // Multiplying before dividing keeps the fraction until the end: 50 of 0..200 on 661 pixels is
  // 33050 / 200 = 165. A negative extent counts as 0, and range cannot be 0 after the check above.
  const Wide q = static_cast<Wide>(done) * static_cast<Wide>(std::max(extent, 0)) / range;
  return static_cast<int>(q);
}

ProgressRect FillRect(TProgressDirection direction, int width, int height, int w) {
  switch (direction) {
    case pdLeftToRight:
      return {0, 0, w, height};
    case pdRightToLeft:
      return {std::int64_t{width} - w, 0, width, height};
    case pdTopToBottom:
      return {0, 0, width, w};
    case pdBottomToTop:
      return {0, std::int64_t{height} - w, width, height};
  }
  return {};
}

ProgressRect PeakRect(TProgressDirection direction, int width, int height, int w, int peakWidth,
                      int peakHeight, int offsetX, int offsetY) {
  const std::int64_t halfWidth = peakWidth / 2;
  const std::int64_t halfHeight = peakHeight / 2;
  if (direction == pdLeftToRight || direction == pdRightToLeft) {
    // The fill edge: with width 100 and w 30 it is 30 from the left, or 70 when the bar grows from
    // the right.
    const std::int64_t x = direction == pdLeftToRight ? w : std::int64_t{width} - w;
    return {x - halfWidth + offsetX, (std::int64_t{height} - peakHeight) / 2 + offsetY,
            x + halfWidth + offsetX, (std::int64_t{height} + peakHeight) / 2 + offsetY};
  }
  const std::int64_t y = direction == pdTopToBottom ? w : std::int64_t{height} - w;
  return {(std::int64_t{width} - peakWidth) / 2 + offsetX, y - halfHeight + offsetY,
          (std::int64_t{width} + peakWidth) / 2 + offsetX, y + halfHeight + offsetY};
}

}  // namespace skin
