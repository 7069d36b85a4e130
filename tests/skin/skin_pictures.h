#pragma once

#include <QColor>
#include <QImage>

#include "skin/png_image.h"

// Pictures for the skin's tests: one colour all over.
inline skin::PngImage Solid(int width, int height, QColor colour,
                            skin::Transparency mode = skin::Transparency::None) {
  QImage pixels(width, height, QImage::Format_RGBA8888);
  pixels.fill(colour);
  return skin::PngImage(pixels, mode);
}
