/*
 * Tests TALProgressBar by setting pictures, range and position, then reading single pixels of its
 * work bitmap. Background, bar, peak and decoration are plain pictures in four different colours,
 * so one pixel tells which layer was drawn last there. The expected columns follow from the fill
 * length, position within the range times extent over range, truncated.
 */
#include "skin/progress_bar.h"

#include <cstdint>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "skin_pictures.h"

namespace {

using skin::TALProgressBar;

const QColor kBackground(0, 0, 160), kBar(200, 0, 0), kPeak(0, 200, 0), kDecoration(250, 250, 0);

QColor At(TALProgressBar& bar, int x, int y) {
  return PixelAt(bar.WorkBitmap(), x, y);
}

// A bar of the given size with a plain background and a full-size bar.
class ProgressBar : public testing::Test {
 protected:
  // The background's size becomes the control's size, so the bar picture of the same size then
  // covers it fully.
  void Build(int width, int height) {
    bar.SetBackground(Solid(width, height, kBackground));
    bar.SetBar(Solid(width, height, kBar));
  }
  // The columns (or rows) the bar shows along the given line.
  int BarColumns(int y) {
    // Counts pixels of the bar's own colour, so columns hidden under a peak are missing from the
    // count.
    int count = 0;
    for (int x = 0; x < bar.Width(); ++x) count += At(bar, x, y) == kBar;
    return count;
  }

  TALProgressBar bar;
};

// Size and work bitmap as (width, height) pairs.
std::pair<int, int> SizeOf(const TALProgressBar& bar) {
  return {bar.Width(), bar.Height()};
}
std::pair<int, int> SizeOf(const skin::RgbaImage& work) {
  return {work.Width(), work.Height()};
}

// Whether every pixel of the picture is opaque.
bool Opaque(const skin::RgbaImage& work) {
  for (int y = 0; y < work.Height(); ++y) {
    for (int x = 0; x < work.Width(); ++x) {
      if (PixelAt(work, x, y).alpha() != 255) return false;
    }
  }
  return true;
}

TEST_F(ProgressBar, StartsAt200By20WithTheRangeTo100AndABlackWorkBitmap) {
  EXPECT_EQ(SizeOf(bar), std::make_pair(200, 20));
  EXPECT_EQ(bar.Max(), 100);
  bar.Paint();
  EXPECT_EQ(SizeOf(bar.WorkBitmap()), std::make_pair(200, 20));
  EXPECT_EQ(At(bar, 199, 19), QColor(Qt::black));
  EXPECT_TRUE(Opaque(bar.WorkBitmap()));
}

TEST_F(ProgressBar, HalfOf661ShowsColumns0To329WithThePeakOnTheEdge) {
  // 661 · 50 / 100 is 330.5, cut to 330, so the fill ends before column 330. Half of the peak's 9
  // columns is 4: with the offset of −1 it runs from 330 − 4 − 1 = 325 up to, but not including,
  // 330 + 4 − 1 = 333.
  Build(661, 18);
  bar.SetPeak(Solid(9, 18, kPeak, skin::Transparency::Partial));
  bar.SetPeakX(-1);
  bar.SetPosition(50);
  EXPECT_EQ(At(bar, 324, 9), kBar);
  for (int x : {325, 332}) EXPECT_EQ(At(bar, x, 9), kPeak) << x;  // odd: 8 columns wide
  EXPECT_EQ(At(bar, 333, 9), kBackground);
  // Taking the peak away uncovers the fill's true edge between columns 329 and 330.
  bar.SetPeak({});
  EXPECT_EQ(At(bar, 329, 9), kBar);
  EXPECT_EQ(At(bar, 330, 9), kBackground);
}

TEST_F(ProgressBar, FillsFromTheDirectionsStartEdge) {
  Build(200, 20);
  // A quarter is 50 of the 200 columns, or 5 of the 20 rows when the fill runs vertically. So it
  // takes columns 150 to 199, then rows 15 to 19, then rows 0 to 4.
  bar.SetPosition(25);
  bar.SetProgressDirection(skin::pdRightToLeft);
  EXPECT_EQ(At(bar, 149, 10), kBackground);
  EXPECT_EQ(At(bar, 150, 10), kBar);
  EXPECT_EQ(At(bar, 199, 10), kBar);
  bar.SetProgressDirection(skin::pdBottomToTop);
  EXPECT_EQ(At(bar, 100, 14), kBackground);
  EXPECT_EQ(At(bar, 100, 15), kBar);
  EXPECT_EQ(At(bar, 0, 19), kBar);
  bar.SetProgressDirection(skin::pdTopToBottom);
  EXPECT_EQ(At(bar, 100, 4), kBar);
  EXPECT_EQ(At(bar, 100, 5), kBackground);
}

TEST_F(ProgressBar, NegativeRangesFillByTheirOwnLength) {
  Build(200, 20);
  // The range is now −100 to 100, 200 long, and 0 lies 100 into it: 100 · 200 / 200 gives 100
  // columns.
  bar.SetMin(-100);
  bar.SetPosition(0);
  EXPECT_EQ(BarColumns(10), 100);
}

TEST_F(ProgressBar, PositionAtOrPastMaxShowsTheWholeBarAndNoPeak) {
  Build(200, 20);
  bar.SetPeak(Solid(4, 20, kPeak));
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
  // In the last case max − min is 2^64 − 1, more than a signed 64-bit integer holds.
  struct Case {
    std::int64_t min, max, position;
  } cases[] = {{0, 100, 100}, {0, 100, 101}, {0, 100, kHighest}, {kLowest, kHighest, kHighest}};
  for (const Case& c : cases) {
    bar.SetMin(c.min);
    bar.SetMax(c.max);
    bar.SetPosition(c.position);
    // The count covers the peak as well: it is as high as the control, so if drawn it would hide
    // some of the 200 columns.
    EXPECT_EQ(BarColumns(10), 200) << c.min << ".." << c.max << " at " << c.position;
  }
}

TEST_F(ProgressBar, PeakSitsOnTheStartEdgeWhenTheFillRoundsToNothing) {
  Build(200, 20);
  bar.SetPeak(Solid(4, 20, kPeak));
  bar.SetMin(std::numeric_limits<std::int64_t>::min());
  bar.SetMax(std::numeric_limits<std::int64_t>::max());
  // One step of 2^64 − 1 fills 0 columns, yet the position is above Min, so the peak still shows.
  // Centred on edge 0, its 4 columns run from −2 to 1, and columns 0 and 1 are visible.
  bar.SetPosition(bar.Min() + 1);
  EXPECT_EQ(BarColumns(10), 0);
  EXPECT_EQ(At(bar, 0, 10), kPeak);
  EXPECT_EQ(At(bar, 1, 10), kPeak);
  EXPECT_EQ(At(bar, 2, 10), kBackground);
}

TEST_F(ProgressBar, EmptyRangeDrawsBackgroundAndDecorationOnly) {
  Build(200, 20);
  bar.SetPeak(Solid(4, 20, kPeak));
  bar.SetDecoration(Solid(3, 2, kDecoration, skin::Transparency::Partial));
  bar.SetDecorX(5);
  bar.SetDecorY(6);
  bar.SetPosition(50);
  // Max is still 100, so the range has no length, and the bar and peak that position 50 showed
  // before must both go.
  bar.SetMin(100);  // Max = Min
  EXPECT_EQ(BarColumns(10), 0);
  EXPECT_EQ(At(bar, 100, 10), kBackground);
  // The decoration is 3 by 2 pixels at (5, 6): columns 5 to 7 and rows 6 to 7, so (8, 7) is just
  // outside.
  EXPECT_EQ(At(bar, 5, 6), kDecoration);
  EXPECT_EQ(At(bar, 7, 7), kDecoration);
  EXPECT_EQ(At(bar, 8, 7), kBackground);
}

TEST_F(ProgressBar, BackgroundWriterDropsTransparencyAndResizesBeforePainting) {
  // With alpha 0 the colour would not show if the picture kept its transparency; read back opaque,
  // it proves the alpha was dropped.
  bar.SetBackground(Solid(300, 24, QColor(200, 100, 50, 0), skin::Transparency::Partial));
  EXPECT_EQ(SizeOf(bar), std::make_pair(300, 24));
  EXPECT_EQ(SizeOf(bar.WorkBitmap()), std::make_pair(300, 24));
  EXPECT_EQ(At(bar, 299, 23), QColor(200, 100, 50));
}

TEST_F(ProgressBar, DesignImagesKeepTheirAlphaAndBlendOverThePreviousPaint) {
  Build(200, 20);
  bar.SetPosition(100);  // all bar
  // The left half of the background is clear and the right half opaque, so a repaint replaces the
  // right half alone.
  QImage halfClear(200, 20, QImage::Format_RGBA8888);
  halfClear.fill(kBackground);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 100; ++x) halfClear.setPixelColor(x, y, QColor(0, 0, 0, 0));
  }
  // A bar that is see-through everywhere is still copied as its colours.
  bar.LoadDesignImages(skin::PngImage(RgbaOf(halfClear), skin::Transparency::Partial),
                       Solid(200, 20, QColor(0, 120, 0, 0), skin::Transparency::Partial), {}, {});
  EXPECT_EQ(SizeOf(bar), std::make_pair(200, 20));
  // Fills columns 0 to 99, just where the background is clear. Back at 0 no bar is drawn there and
  // the clear background covers nothing, so the green stays.
  bar.SetPosition(50);
  EXPECT_EQ(At(bar, 10, 10), QColor(0, 120, 0));
  EXPECT_EQ(At(bar, 150, 10), kBackground);
  bar.SetPosition(0);
  EXPECT_EQ(At(bar, 10, 10), QColor(0, 120, 0)) << "the previous paint shows through";
  EXPECT_EQ(At(bar, 150, 10), kBackground);
}

TEST_F(ProgressBar, DesignImagesAreComposedWhenTheWorkBitmapIsFirstAskedFor) {
  bar.LoadDesignImages(Solid(200, 20, kBackground), Solid(200, 20, kBar), {}, {});
  // 30 of 100 over 200 columns is 60, so column 59 is the last of the bar.
  bar.SetPosition(30);  // composes at once
  EXPECT_EQ(At(bar, 59, 5), kBar);
  EXPECT_EQ(At(bar, 60, 5), kBackground);

  TALProgressBar described;  // composed when first shown
  described.LoadDesignImages(Solid(200, 20, kBackground), {}, {}, {});
  EXPECT_EQ(At(described, 100, 10), kBackground);
}

}  // namespace
