#pragma once

#include <QImage>

#include "skin/png_image.h"

// The background window's picture as the compositor takes it: every colour
// multiplied by its alpha, rounded to the nearest integer ((x·a + 127) / 255),
// alpha kept. Pictures of any layout arrive as 8-bit RGBA (PngImage), so every
// kind of PNG file is converted first.
QImage PremultipliedPixels(const skin::PngImage& picture);

// One colour byte multiplied by an alpha byte, rounded to the nearest.
constexpr int Premultiply(int colour, int alpha) {
  return (colour * alpha + 127) / 255;
}
