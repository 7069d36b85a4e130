/*
 * Manages the pixel buffer that image copies share, and the keys that tell its contents apart.
 * Every write goes through MutableData, which separates shared pixels and draws a new key.
 */
#include "skin/rgba_image.h"

#include <algorithm>
#include <atomic>

#include "platform/exception.h"

namespace skin {
namespace {

std::uint64_t NewKey() {
  // Counting up before returning makes the first key 1, which leaves 0 to empty images.
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

RgbaImage::RgbaImage(int width, int height) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  // Stride() reads width_, so the size must be set before this allocation.
  pixels_ =
      std::make_shared<std::vector<std::uint8_t>>(Stride() * static_cast<std::size_t>(height));
  key_ = NewKey();
}

std::uint8_t* RgbaImage::MutableData() {
  if (!pixels_) return nullptr;
  if (pixels_.use_count() > 1) pixels_ = std::make_shared<std::vector<std::uint8_t>>(*pixels_);
  key_ = NewKey();
  return pixels_->data();
}

RgbaImage RgbaImage::Copy(int left, int top, int width, int height) const {
  LAUNCHER_ASSERT(left >= 0 && top >= 0 && width >= 0 && height >= 0 && left + width <= width_ &&
                  top + height <= height_);
  RgbaImage part(width, height);
  if (part.Empty()) return part;
  for (int y = 0; y < height; ++y) {
    std::copy_n(Row(top + y) + std::size_t{kBytesPerPixel} * static_cast<std::size_t>(left),
                part.Stride(), part.MutableRow(y));
  }
  return part;
}

}  // namespace skin
