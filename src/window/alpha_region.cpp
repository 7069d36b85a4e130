/*
 * Scans a picture row by row and gathers each unbroken run of matching pixels into a rectangle one
 * pixel high.
 */
#include "window/alpha_region.h"

#include <vector>

QRegion PixelsByAlpha(const QImage& picture, AlphaPixels which, QPoint offset) {
  const QImage alpha = picture.convertToFormat(QImage::Format_Alpha8);
  const bool wantVisible = which == AlphaPixels::Visible;
  std::vector<QRect> runs;
  for (int y = 0; y < alpha.height(); ++y) {
    const uchar* row = alpha.constScanLine(y);
    int x = 0;
    while (x < alpha.width()) {
      if ((row[x] != 0) != wantVisible) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < alpha.width() && (row[x] != 0) == wantVisible) ++x;
      // x is now one past the run: alphas 0 9 9 0 give start 1, x 3 and a width of 2.
      runs.emplace_back(offset.x() + start, offset.y() + y, x - start, 1);
    }
  }
  QRegion region;
  region.setRects(runs.data(), static_cast<int>(runs.size()));
  return region;
}
