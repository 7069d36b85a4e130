#include "window/window_region.h"

namespace {

// The fully transparent pixels of a picture, at the given offset.
QRegion TransparentPixels(const skin::PngImage& picture, QPoint offset) {
  // Runs of transparent pixels row by row: the same set as one 1 × 1 square
  // a pixel, in the banded order QRegion keeps.
  std::vector<QRect> runs;
  const QImage& pixels = picture.Pixels();
  for (int y = 0; y < pixels.height(); ++y) {
    const uchar* row = pixels.constScanLine(y);
    int x = 0;
    while (x < pixels.width()) {
      if (row[4 * x + 3] != 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < pixels.width() && row[4 * x + 3] == 0) ++x;
      runs.emplace_back(offset.x() + start, offset.y() + y, x - start, 1);
    }
  }
  QRegion region;
  region.setRects(runs.data(), static_cast<int>(runs.size()));
  return region;
}

}  // namespace

QRegion BuildWindowRegion(const QRect& placeholder, const std::vector<ShapedControl>& controls) {
  QRegion region(placeholder);
  for (const ShapedControl& control : controls) {
    region = region.united(control.rect);
    const skin::PngImage* picture = control.buttonPicture;
    if (picture && picture->TransparencyMode() == skin::Transparency::Partial) {
      region = region.xored(TransparentPixels(*picture, control.rect.topLeft()));
    }
  }
  return region;
}
