/*
 * Drives PixelMask through a table of small drawings and checks three views of one mask against
 * each other: the pixels that Contains reports, the rectangles from Rects and the answer of Empty.
 * Each case builds a fresh mask through Add and Toggle calls. The expected rectangles fix an order
 * too: bands from top to bottom, and within a band runs from left to right. A second test asks
 * about pixels outside the area and about masks without any area.
 */
#include "skin/pixel_mask.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace skin {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Rect.
void PrintTo(const Rect& rect, std::ostream* out) {
  *out << "{" << rect.left << ", " << rect.top << ", " << rect.width << ", " << rect.height << "}";
}

}  // namespace skin

namespace {

using skin::PixelMask;
using skin::Rect;

// A picture drawn as rows of characters: '#' opaque, '+' half see-through,
// '.' fully transparent.
skin::RgbaImage Picture(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row, and no later row may be
  // shorter than the first.
  skin::RgbaImage picture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const char pixel = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      // Only alpha, the fourth byte of a pixel, matters here. '+' gets 1, the lowest alpha above
      // zero, so it must already count as visible.
      picture.MutableRow(y)[skin::RgbaImage::kBytesPerPixel * x + 3] = pixel == '#'   ? 255
                                                                       : pixel == '+' ? 1
                                                                                      : 0;
    }
  }
  return picture;
}

// The mask drawn the same way: '#' for a pixel it holds.
std::vector<std::string> Drawing(const PixelMask& mask) {
  std::vector<std::string> rows;
  for (int y = 0; y < mask.Height(); ++y) {
    std::string row;
    for (int x = 0; x < mask.Width(); ++x) row += mask.Contains(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(PixelMask, RectanglesAndPicturesMakeTheMaskAndComeOutAsBands) {
  const struct Case {
    const char* what;
    std::function<void(PixelMask&)> build;  // on a 6 × 4 mask
    std::vector<std::string> drawing;
    std::vector<Rect> rects;
  } cases[] = {
      {"nothing", [](PixelMask&) {}, {"......", "......", "......", "......"}, {}},
      {"one rectangle",
       [](PixelMask& m) {
         m.Add({1, 1, 3, 2});
       },
       {"......", ".###..", ".###..", "......"},
       {{1, 1, 3, 2}}},
      {"a rectangle partly outside is cut to the area",
       [](PixelMask& m) {
         // Columns -2 to 1 and rows -1 to 1 are asked for; columns 0 to 1 and rows 0 to 1 remain.
         m.Add({-2, -1, 4, 3});
       },
       {"##....", "##....", "......", "......"},
       {{0, 0, 2, 2}}},
      {"an empty or wholly outside rectangle adds nothing",
       [](PixelMask& m) {
         m.Add({2, 2, 0, 3});
         m.Add({6, 0, 2, 2});
       },
       {"......", "......", "......", "......"},
       {}},
      {"two runs of the same rows make one band",
       [](PixelMask& m) {
         m.Add({0, 0, 2, 2});
         m.Add({3, 0, 2, 2});
       },
       {"##.##.", "##.##.", "......", "......"},
       {{0, 0, 2, 2}, {3, 0, 2, 2}}},
      {"touching rectangles make one run",
       [](PixelMask& m) {
         m.Add({0, 0, 2, 2});
         m.Add({2, 0, 2, 2});
       },
       {"####..", "####..", "......", "......"},
       {{0, 0, 4, 2}}},
      {"a row with other runs starts a new band",
       [](PixelMask& m) {
         // Column 0 is held in all four rows, yet row 0 has a wider run, so the band ends there.
         m.Add({0, 0, 4, 1});
         m.Add({0, 1, 1, 3});
       },
       {"####..", "#.....", "#.....", "#....."},
       {{0, 0, 4, 1}, {0, 1, 1, 3}}},
      {"an empty row ends a band",
       [](PixelMask& m) {
         // Rows 0 and 2 have the same run, but the blank row 1 keeps them in separate bands.
         m.Add({1, 0, 2, 1});
         m.Add({1, 2, 2, 2});
       },
       {".##...", "......", ".##...", ".##..."},
       {{1, 0, 2, 1}, {1, 2, 2, 2}}},
      {"a picture's transparent pixels cut holes, even through earlier rectangles",
       [](PixelMask& m) {
         m.Add({0, 0, 6, 4});
         // With its corner at (2, 1), the picture is transparent at (3, 1) and (2, 2), so just
         // those two pixels flip from held to free.
         m.Toggle(Picture({"#.", ".+"}), PixelMask::Alpha::Transparent, 2, 1);
       },
       {"######", "###.##", "##.###", "######"},
       {{0, 0, 6, 1}, {0, 1, 3, 1}, {4, 1, 2, 1}, {0, 2, 2, 1}, {3, 2, 3, 1}, {0, 3, 6, 1}}},
      {"a picture's visible pixels, cut to the area, toggle on",
       [](PixelMask& m) {
         // The picture covers columns 4 to 6 and rows 3 to 4. Its '#' at (6, 4) is cut off, and
         // (4, 3) and (5, 3) remain.
         m.Toggle(Picture({"#+.", "..#"}), PixelMask::Alpha::Visible, 4, 3);
       },
       {"......", "......", "......", "....##"},
       {{4, 3, 2, 1}}},
      {"toggling twice gives the pixels back",
       [](PixelMask& m) {
         m.Add({0, 0, 3, 2});
         m.Toggle(Picture({"#.#", "..."}), PixelMask::Alpha::Visible, 0, 0);
         m.Toggle(Picture({"#.#", "..."}), PixelMask::Alpha::Visible, 0, 0);
       },
       {"###...", "###...", "......", "......"},
       {{0, 0, 3, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixelMask mask(6, 4);
    c.build(mask);
    EXPECT_EQ(Drawing(mask), c.drawing);
    EXPECT_EQ(mask.Rects(), c.rects);
    EXPECT_EQ(mask.Empty(), c.rects.empty());
  }
}

TEST(PixelMask, HoldsNoPixelOutsideItsArea) {
  PixelMask mask(3, 2);
  mask.Add({-10, -10, 30, 30});
  EXPECT_EQ(mask.Rects(), std::vector<Rect>{(Rect{0, 0, 3, 2})});
  // The upper limits are exclusive: in a mask 3 wide, x = 3 is already outside.
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}}) {
    EXPECT_FALSE(mask.Contains(x, y)) << x << "," << y;
  }
  EXPECT_TRUE(PixelMask().Empty());
  // A negative width must give a mask without pixels, not an error.
  EXPECT_TRUE(PixelMask(-4, 5).Rects().empty());
}

}  // namespace
