#pragma once

#include <vector>

#include <QImage>
#include <QRegion>

#include "skin/pixel_mask.h"
#include "skin/rgba_image.h"

// The skin's pixels as Qt sees them, without a copy: valid while the
// picture lives and is not written to. A straight picture is RGBA8888, a
// premultiplied one RGBA8888_Premultiplied.
inline QImage QtImageOf(const skin::RgbaImage& picture, bool premultiplied = false) {
  if (picture.Empty()) return {};
  return QImage(picture.Data(), picture.Width(), picture.Height(),
                static_cast<qsizetype>(picture.Stride()),
                premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
}

inline QRect QtRectOf(const skin::Rect& rect) {
  return {rect.left, rect.top, rect.width, rect.height};
}

// The mask's pixels as a region. The mask gives its rectangles in the
// banded order a region keeps, so they go in as they are.
inline QRegion QtRegionOf(const skin::PixelMask& mask) {
  std::vector<QRect> rects;
  for (const skin::Rect& rect : mask.Rects()) rects.push_back(QtRectOf(rect));
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}
