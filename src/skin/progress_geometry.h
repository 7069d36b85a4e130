#pragma once

#include <cstdint>
#include <optional>

namespace skin {

// The edge the bar grows from, in this order.
enum TProgressDirection {
  pdLeftToRight = 0,
  pdRightToLeft = 1,
  pdBottomToTop = 2,
  pdTopToBottom = 3,
};

// Sides in the control's pixels; right and bottom are exclusive. Wide enough
// that no offset or size of 32 bits overflows them.
struct ProgressRect {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;

  bool operator==(const ProgressRect&) const = default;
};

// How many pixels of extent the bar covers: (position − min) × extent ÷
// (max − min), truncated, with position capped at max first, so the result
// lies in 0..extent for every 64-bit value. Nothing when no bar is shown
// (position ≤ min or max ≤ min).
std::optional<int> FillLength(std::int64_t min, std::int64_t max, std::int64_t position,
                              int extent);

// The bar's part for fill length w on a width × height control.
ProgressRect FillRect(TProgressDirection direction, int width, int height, int w);

// Where the peak picture (peakWidth × peakHeight) is drawn, scaled: centred
// on the fill edge and across the control, moved by the offsets (never
// mirrored). Halves truncate, so an odd peak comes out one pixel smaller
// along the fill.
ProgressRect PeakRect(TProgressDirection direction, int width, int height, int w, int peakWidth,
                      int peakHeight, int offsetX, int offsetY);

}  // namespace skin
