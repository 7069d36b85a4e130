#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "skin/rgba_image.h"

namespace skin {

// A rectangle in a window's pixels; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(int x, int y) const { return x >= left && x < Right() && y >= top && y < Bottom(); }
  Rect Intersected(const Rect& other) const;
  bool Intersects(const Rect& other) const { return !Intersected(other).Empty(); }

  friend bool operator==(const Rect&, const Rect&) = default;
};

// A set of pixels of a width × height area: a window's shape or its drag
// areas, built from rectangles and pictures, then handed to the window
// system as rectangles.
class PixelMask {
 public:
  PixelMask() = default;
  PixelMask(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Takes in every pixel of the rectangle (the part inside the area).
  void Add(const Rect& rect);
  // Toggles the pixels of the picture, placed at (left, top), whose alpha is
  // 0 (which = Transparent) or above 0 (Visible).
  enum class Alpha { Transparent, Visible };
  void Toggle(const RgbaImage& picture, Alpha which, int left, int top);

  // False outside the area.
  bool Contains(int x, int y) const;
  bool Empty() const;

  // The pixels as rectangles, top to bottom and left to right: the runs of
  // each row, rows with the same runs joined into one band.
  std::vector<Rect> Rects() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::size_t Index(int x, int y) const;
  bool Bit(std::size_t index) const;

  std::vector<std::uint8_t> bits_;  // one bit a pixel, row by row, lowest bit first
};

}  // namespace skin
