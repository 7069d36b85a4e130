#pragma once

#include "skin/rgba_image.h"

namespace skin {

// One colour byte multiplied by an alpha byte, rounded to the nearest.
constexpr int Premultiply(int colour, int alpha) {
  return (colour * alpha + 127) / 255;
}

// The picture with every colour multiplied by its alpha ((x·a + 127) / 255),
// alpha kept, in the same RGBA byte order: what a compositor and a blending
// copy take.
RgbaImage Premultiplied(const RgbaImage& picture);

}  // namespace skin
