/*
 * Keeps a window-sized bitmap, one bit per pixel, built up from rectangles and picture alpha and
 * read back as points or as a list of rectangles. Add and Toggle clip to the mask first, so the
 * bit access below them needs no range checks of its own.
 */
#include "skin/pixel_mask.h"

#include <algorithm>

namespace skin {

Rect Rect::Intersected(const Rect& other) const {
  const int l = std::max(left, other.left);
  const int t = std::max(top, other.top);
  const int r = std::min(Right(), other.Right());
  const int b = std::min(Bottom(), other.Bottom());
  // Rectangles that only touch share no pixel and give the empty rectangle, never a negative size.
  if (r <= l || b <= t) return {};
  return {l, t, r - l, b - t};
}

PixelMask::PixelMask(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bits_((static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) + 7) / 8, 0) {}

// Rows follow each other without padding, so a row may start in the middle of a byte. In a mask 10
// wide, (2, 1) is bit 12: byte 1, bit 4.
std::size_t PixelMask::Index(int x, int y) const {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
         static_cast<std::size_t>(x);
}

bool PixelMask::Bit(std::size_t index) const {
  return ((bits_[index / 8] >> (index % 8)) & 1U) != 0;
}

void PixelMask::Add(const Rect& rect) {
  const Rect inside = rect.Intersected({0, 0, width_, height_});
  for (int y = inside.top; y < inside.Bottom(); ++y) {
    for (int x = inside.left; x < inside.Right(); ++x) {
      const std::size_t index = Index(x, y);
      bits_[index / 8] = static_cast<std::uint8_t>(bits_[index / 8] | (1U << (index % 8)));
    }
  }
}

// Flips bits instead of setting them, so a pixel toggled twice is back where it was. Any alpha
// above 0 counts as visible.
void PixelMask::Toggle(const RgbaImage& picture, Alpha which, int left, int top) {
  const bool wantVisible = which == Alpha::Visible;
  const Rect inside =
      Rect{left, top, picture.Width(), picture.Height()}.Intersected({0, 0, width_, height_});
  for (int y = inside.top; y < inside.Bottom(); ++y) {
    // Clipping moves the start, not the picture: with left at -3, column 0 of the mask reads
    // picture column 3.
    const std::uint8_t* pixels = picture.Row(y - top);
    for (int x = inside.left; x < inside.Right(); ++x) {
      const bool visible = pixels[RgbaImage::kBytesPerPixel * (x - left) + 3] != 0;
      if (visible != wantVisible) continue;
      const std::size_t index = Index(x, y);
      bits_[index / 8] = static_cast<std::uint8_t>(bits_[index / 8] ^ (1U << (index % 8)));
    }
  }
}

bool PixelMask::Contains(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return Bit(Index(x, y));
}

bool PixelMask::Empty() const {
  // Whole bytes can be tested because the spare bits of the last one are never set.
  return std::all_of(bits_.begin(), bits_.end(), [](std::uint8_t bits) { return bits == 0; });
}

std::vector<Rect> PixelMask::Rects() const {
  std::vector<Rect> rects;
  // The runs of the band being built, and the row it started at.
  std::vector<Rect> band;
  std::vector<Rect> runs;
  const auto sameRuns = [](const std::vector<Rect>& a, const std::vector<Rect>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Rect& x, const Rect& y) {
      return x.left == y.left && x.width == y.width;
    });
  };
  const auto closeBand = [&] {
    rects.insert(rects.end(), band.begin(), band.end());
    band.clear();
  };
  for (int y = 0; y < height_; ++y) {
    runs.clear();
    const std::size_t row = Index(0, y);
    const auto set = [&](int x) { return Bit(row + static_cast<std::size_t>(x)); };
    for (int x = 0; x < width_;) {
      if (!set(x)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width_ && set(x)) ++x;
      runs.push_back({start, y, x - start, 1});
    }
    // A row with the same runs as the band above only makes it taller. Rows with runs 2-4, 2-4 and
    // 2-5 give one rectangle two high and another one high. A blank row closes the band, since its
    // empty run list differs.
    if (!band.empty() && sameRuns(band, runs)) {
      for (Rect& rect : band) ++rect.height;
      continue;
    }
    closeBand();
    band = runs;
  }
  // The band that reaches the last row is still open here.
  closeBand();
  return rects;
}

}  // namespace skin
