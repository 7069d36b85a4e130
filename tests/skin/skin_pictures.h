#pragma once

#include <algorithm>
#include <cstring>

#include <QColor>
#include <QImage>

#include "skin/png_image.h"
#include "skin/rgba_image.h"

// Pictures for the skin's tests, painted with Qt and handed to the skin as
// its own straight RGBA pixels, and read back the same way.

// The picture's pixels, converted to straight RGBA first (or to
// premultiplied RGBA, for the pictures the skin keeps premultiplied).
inline skin::RgbaImage RgbaOf(const QImage& picture, bool premultiplied = false) {
  const QImage straight = picture.convertToFormat(
      premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
  skin::RgbaImage pixels(straight.width(), straight.height());
  for (int y = 0; y < pixels.Height(); ++y) {
    std::memcpy(pixels.MutableRow(y), straight.constScanLine(y), pixels.Stride());
  }
  return pixels;
}

// A copy of the skin's pixels as a Qt picture (RGBA8888, or
// RGBA8888_Premultiplied for pixels the skin keeps premultiplied).
inline QImage QImageOf(const skin::RgbaImage& pixels, bool premultiplied = false) {
  QImage picture(pixels.Width(), pixels.Height(),
                 premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
  for (int y = 0; y < pixels.Height(); ++y) {
    std::memcpy(picture.scanLine(y), pixels.Row(y), pixels.Stride());
  }
  return picture;
}

// One pixel as stored: straight red, green, blue and alpha.
inline QColor PixelAt(const skin::RgbaImage& pixels, int x, int y) {
  const std::uint8_t* pixel = pixels.Row(y) + skin::RgbaImage::kBytesPerPixel * x;
  return QColor(pixel[0], pixel[1], pixel[2], pixel[3]);
}

inline void SetPixel(skin::RgbaImage& pixels, int x, int y, const QColor& colour) {
  std::uint8_t* pixel = pixels.MutableRow(y) + skin::RgbaImage::kBytesPerPixel * x;
  pixel[0] = static_cast<std::uint8_t>(colour.red());
  pixel[1] = static_cast<std::uint8_t>(colour.green());
  pixel[2] = static_cast<std::uint8_t>(colour.blue());
  pixel[3] = static_cast<std::uint8_t>(colour.alpha());
}

// Whether two pictures hold the same pixels.
inline bool SamePixels(const skin::RgbaImage& a, const skin::RgbaImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    if (!std::equal(a.Row(y), a.Row(y) + a.Stride(), b.Row(y))) return false;
  }
  return true;
}

// A picture of one colour all over.
inline skin::PngImage Solid(int width, int height, QColor colour,
                            skin::Transparency mode = skin::Transparency::None) {
  QImage pixels(width, height, QImage::Format_RGBA8888);
  pixels.fill(colour);
  return skin::PngImage(RgbaOf(pixels), mode);
}
