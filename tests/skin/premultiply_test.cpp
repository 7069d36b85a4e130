#include "skin/premultiply.h"

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

namespace {

// Each colour becomes colour·alpha/255 rounded to the nearest integer: a
// remainder of 128 or more (of 255) goes up, 127 or less goes down; 255 is odd,
// so there is never an exact half. The expected pixels are worked out by hand.
TEST(Premultiply, EachColourIsMultipliedByItsAlphaRoundingToTheNearest) {
  using Rgba = std::array<int, 4>;
  const struct {
    Rgba straight, premultiplied;
  } cases[] = {
      {{255, 0, 0, 128}, {128, 0, 0, 128}},  // 255·128 = 128·255 exactly
      // 1·128 = 0·255 + 128 goes up, 2·128 = 1·255 + 1 and 3·128 = 1·255 + 129
      {{1, 2, 3, 128}, {1, 1, 2, 128}},
      // 1·127 = 0·255 + 127 goes down, 128·127 = 63·255 + 191,
      // 254·127 = 126·255 + 128
      {{1, 128, 254, 127}, {0, 64, 127, 127}},
      {{200, 100, 7, 0}, {0, 0, 0, 0}},
      {{200, 100, 7, 255}, {200, 100, 7, 255}},
  };
  // One pixel per case along a row, so that each is read from its own place.
  skin::RgbaImage row(static_cast<int>(std::size(cases)), 1);
  for (int x = 0; x < row.Width(); ++x) {
    for (int c = 0; c < 4; ++c) {
      row.MutableRow(0)[4 * x + c] = static_cast<std::uint8_t>(cases[x].straight[c]);
    }
  }
  const skin::RgbaImage layer = skin::Premultiplied(row);
  ASSERT_EQ(layer.Width(), row.Width());
  for (int x = 0; x < row.Width(); ++x) {
    const std::uint8_t* out = layer.Row(0) + 4 * x;
    EXPECT_EQ((Rgba{out[0], out[1], out[2], out[3]}), cases[x].premultiplied)
        << "from " << testing::PrintToString(cases[x].straight);
  }
}

}  // namespace
