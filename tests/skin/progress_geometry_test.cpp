/*
 * Checks the integer arithmetic behind the progress bar without drawing anything. FillLength turns
 * a range and a position into a length, FillRect places that length at the starting edge of its
 * direction, and PeakRect centres the peak on the moving edge. Right and bottom edges are
 * exclusive.
 */
#include "skin/progress_geometry.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace skin {
// GoogleTest finds this through the argument's namespace, so it must stay in skin; failures then
// show the four edges.
void PrintTo(const ProgressRect& r, std::ostream* out) {
  *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace skin

namespace {

using skin::ProgressRect;

// The span between these two is 2^64 − 1, too long for a signed 64-bit integer even before it is
// multiplied by the extent.
constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

TEST(ProgressGeometry, FillLengthTruncatesAndStaysInsideTheExtent) {
  // The length is (position − min) · extent / (max − min): for −300 to −100 at −150 over 20 that
  // is 150 · 20 / 200 = 15. No value means that nothing is shown, because the position is not
  // above min or the range is empty or reversed; a length of 0 is a different answer.
  struct Case {
    std::int64_t min, max, position;
    int extent;
    std::optional<int> length;
  } cases[] = {
      {0, 100, 50, 661, 330},  // 330.5
      {0, 100, 100, 200, 200},
      {0, 100, 101, 200, 200},
      {0, 100, kHighest, 200, 200},
      {-100, 100, 0, 200, 100},
      {-300, -100, -150, 20, 15},
      {0, 100, 1, 20, 0},  // a bar of no columns still counts as shown
      {kLowest, kHighest, kLowest + 1, 661, 0},
      {kLowest, kHighest, 0, 200, 100},  // 2^63 × 200 / (2^64 − 1)
      {kLowest, kHighest, kHighest - 1, 200, 199},
      {kLowest, kHighest, kHighest, std::numeric_limits<int>::max(),
       std::numeric_limits<int>::max()},
      {0, 100, 0, 200, std::nullopt},
      {0, 100, -5, 200, std::nullopt},
      {7, 7, 9, 200, std::nullopt},
      {100, 0, 50, 200, std::nullopt},
      {kHighest, kLowest, 0, 200, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(skin::FillLength(c.min, c.max, c.position, c.extent), c.length)
        << c.min << ".." << c.max << " at " << c.position << " over " << c.extent;
  }
}

TEST(ProgressGeometry, FillGrowsFromTheDirectionsStartEdge) {
  EXPECT_EQ(skin::FillRect(skin::pdLeftToRight, 661, 18, 330), (ProgressRect{0, 0, 330, 18}));
  EXPECT_EQ(skin::FillRect(skin::pdRightToLeft, 200, 20, 50), (ProgressRect{150, 0, 200, 20}));
  EXPECT_EQ(skin::FillRect(skin::pdTopToBottom, 200, 20, 5), (ProgressRect{0, 0, 200, 5}));
  EXPECT_EQ(skin::FillRect(skin::pdBottomToTop, 200, 20, 5), (ProgressRect{0, 15, 200, 20}));
}

TEST(ProgressGeometry, PeakIsCentredOnTheFillEdgeWithTruncatingHalves) {
  // Odd width: one pixel narrower along a horizontal fill; offsets move it
  // right and down whatever the direction.
  EXPECT_EQ(skin::PeakRect(skin::pdLeftToRight, 661, 18, 330, 9, 18, -1, 0),
            (ProgressRect{325, 0, 333, 18}));
  // The fill's edge is at 200 − 50 = 150, so left is 150 − 5 + 3 = 148; top is (20 − 6) / 2 + 1 =
  // 8.
  EXPECT_EQ(skin::PeakRect(skin::pdRightToLeft, 200, 20, 50, 10, 6, 3, 1),
            (ProgressRect{148, 8, 158, 14}));
  // Taller than the control: (20 − 25) / 2 is −2, not −3.
  EXPECT_EQ(skin::PeakRect(skin::pdLeftToRight, 200, 20, 0, 4, 25, 0, 0),
            (ProgressRect{-2, -2, 2, 22}));
  // The edge is row 20 − 5 = 15. Half of 5 is 2, so the peak covers rows 13 to 16, one fewer than
  // its height.
  EXPECT_EQ(skin::PeakRect(skin::pdBottomToTop, 200, 20, 5, 10, 5, 0, 0),
            (ProgressRect{95, 13, 105, 17}));
  // Across the fill an odd size is kept whole: (200 − 11) / 2 + 2 = 96, and 96 + 11 = 107.
  EXPECT_EQ(skin::PeakRect(skin::pdTopToBottom, 200, 20, 5, 11, 4, 2, -1),
            (ProgressRect{96, 2, 107, 6}));
}

}  // namespace
