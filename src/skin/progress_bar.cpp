#include "skin/progress_bar.h"

#include <algorithm>
#include <cstddef>

#include "skin/premultiply.h"

namespace skin {
namespace {

// One colour byte of `source` over `under` with the source's alpha, each
// product rounded to the nearest.
std::uint8_t Over(int source, int under, int alpha) {
  return static_cast<std::uint8_t>(Premultiply(source, alpha) + Premultiply(under, 255 - alpha));
}

// Draws image with its alpha over the work bitmap, scaled to rect (nearest
// pixel); the part of rect outside the bitmap is left out.
void DrawBlended(RgbaImage& work, const PngImage& image, const ProgressRect& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top || image.Empty()) return;
  const std::int64_t width = rect.right - rect.left;
  const std::int64_t height = rect.bottom - rect.top;
  const std::int64_t left = std::max<std::int64_t>(rect.left, 0);
  const std::int64_t top = std::max<std::int64_t>(rect.top, 0);
  const std::int64_t right = std::min<std::int64_t>(rect.right, work.Width());
  const std::int64_t bottom = std::min<std::int64_t>(rect.bottom, work.Height());
  const RgbaImage& pixels = image.Pixels();
  for (std::int64_t y = top; y < bottom; ++y) {
    const auto sourceY =
        static_cast<int>(((y - rect.top) * 2 + 1) * pixels.Height() / (2 * height));
    const std::uint8_t* from = pixels.Row(sourceY);
    std::uint8_t* into = work.MutableRow(static_cast<int>(y));
    for (std::int64_t x = left; x < right; ++x) {
      const auto sourceX = ((x - rect.left) * 2 + 1) * pixels.Width() / (2 * width);
      const std::uint8_t* pixel = from + RgbaImage::kBytesPerPixel * sourceX;
      std::uint8_t* target = into + RgbaImage::kBytesPerPixel * x;
      const int alpha = pixel[3];
      for (int c = 0; c < 3; ++c) target[c] = Over(pixel[c], target[c], alpha);
    }
  }
}

// The bar replaces what is under it; its alpha plays no part. Only the part
// of rect that the bar image covers is copied.
void CopyColours(RgbaImage& work, const PngImage& bar, const ProgressRect& rect) {
  const RgbaImage& pixels = bar.Pixels();
  const std::int64_t left = std::max<std::int64_t>(rect.left, 0);
  const std::int64_t top = std::max<std::int64_t>(rect.top, 0);
  const std::int64_t right = std::min<std::int64_t>({rect.right, work.Width(), pixels.Width()});
  const std::int64_t bottom = std::min<std::int64_t>({rect.bottom, work.Height(), pixels.Height()});
  for (std::int64_t y = top; y < bottom; ++y) {
    const std::uint8_t* from = pixels.Row(static_cast<int>(y));
    std::uint8_t* into = work.MutableRow(static_cast<int>(y));
    for (std::int64_t x = left; x < right; ++x) {
      std::copy_n(from + RgbaImage::kBytesPerPixel * x, 3, into + RgbaImage::kBytesPerPixel * x);
    }
  }
}

// A black, opaque bitmap of the given size holding what overlaps of `old`.
RgbaImage Resized(const RgbaImage& old, int width, int height) {
  RgbaImage resized(width, height);
  if (resized.Empty()) return resized;
  std::uint8_t* pixels = resized.MutableData();
  const std::size_t bytes = resized.Stride() * static_cast<std::size_t>(height);
  for (std::size_t i = 3; i < bytes; i += RgbaImage::kBytesPerPixel) pixels[i] = 255;
  const int rows = std::min(height, old.Height());
  const std::size_t kept = std::min(resized.Stride(), old.Stride());
  for (int y = 0; y < rows; ++y) std::copy_n(old.Row(y), kept, resized.MutableRow(y));
  return resized;
}

}  // namespace

TALProgressBar::TALProgressBar() {
  Resize(200, 20);
}

void TALProgressBar::SetBackground(const PngImage& image) {
  background_ = image;
  background_.RemoveTransparency();
  Resize(background_.Width(), background_.Height());
  Paint();
}

void TALProgressBar::SetBar(const PngImage& image) {
  bar_ = image;
  bar_.RemoveTransparency();
  Paint();
}

void TALProgressBar::SetPeak(const PngImage& image) {
  peak_ = image;
  Paint();
}

void TALProgressBar::SetDecoration(const PngImage& image) {
  decoration_ = image;
  Paint();
}

void TALProgressBar::SetDecorX(int x) {
  decorationOffsetX_ = x;
  Paint();
}

void TALProgressBar::SetDecorY(int y) {
  decorationOffsetY_ = y;
  Paint();
}

void TALProgressBar::SetPeakX(int x) {
  peakOffsetX_ = x;
  Paint();
}

void TALProgressBar::SetPeakY(int y) {
  peakOffsetY_ = y;
  Paint();
}

void TALProgressBar::SetMin(std::int64_t min) {
  min_ = min;
  Paint();
}

void TALProgressBar::SetMax(std::int64_t max) {
  max_ = max;
  Paint();
}

void TALProgressBar::SetPosition(std::int64_t position) {
  position_ = position;
  Paint();
}

void TALProgressBar::SetProgressDirection(TProgressDirection direction) {
  direction_ = direction;
  Paint();
}

void TALProgressBar::LoadDesignImages(const PngImage& background, const PngImage& bar,
                                      const PngImage& peak, const PngImage& decoration) {
  background_ = background;
  bar_ = bar;
  peak_ = peak;
  decoration_ = decoration;
  stale_ = true;
  Notify(ControlChange::Look);
}

void TALProgressBar::Paint() {
  Compose();
  Notify(ControlChange::Look);
}

const RgbaImage& TALProgressBar::WorkBitmap() {
  // A size set from outside (the window's layout) or images from the window
  // description: compose before showing.
  if (stale_ || work_.Width() != Width() || work_.Height() != Height()) Compose();
  return work_;
}

void TALProgressBar::Compose() {
  stale_ = false;
  const int width = Width();
  const int height = Height();
  // A new size keeps what overlaps; new pixels start black.
  if (work_.Width() != width || work_.Height() != height) work_ = Resized(work_, width, height);
  if (work_.Empty()) return;  // a control of no size shows nothing
  if (!background_.Empty()) {
    DrawBlended(work_, background_, {0, 0, background_.Width(), background_.Height()});
  }
  const int extent = direction_ == pdLeftToRight || direction_ == pdRightToLeft ? width : height;
  if (const std::optional<int> w = FillLength(min_, max_, position_, extent)) {
    if (!bar_.Empty()) CopyColours(work_, bar_, FillRect(direction_, width, height, *w));
    if (!peak_.Empty() && position_ < max_) {
      DrawBlended(work_, peak_,
                  PeakRect(direction_, width, height, *w, peak_.Width(), peak_.Height(),
                           peakOffsetX_, peakOffsetY_));
    }
  }
  if (!decoration_.Empty()) {
    DrawBlended(work_, decoration_,
                {decorationOffsetX_, decorationOffsetY_,
                 std::int64_t{decorationOffsetX_} + decoration_.Width(),
                 std::int64_t{decorationOffsetY_} + decoration_.Height()});
  }
}

}  // namespace skin
