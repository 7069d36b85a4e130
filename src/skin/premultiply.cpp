/*
 * Copies a picture with its colours scaled by alpha, using one byte index for both pictures, so
 * their strides must agree.
 */
#include "skin/premultiply.h"

namespace skin {

RgbaImage Premultiplied(const RgbaImage& picture) {
  RgbaImage result(picture.Width(), picture.Height());
  if (result.Empty()) return result;
  const std::uint8_t* in = picture.Data();
  std::uint8_t* out = result.MutableData();
  const std::size_t bytes = picture.Stride() * static_cast<std::size_t>(picture.Height());
  for (std::size_t i = 0; i < bytes; i += RgbaImage::kBytesPerPixel) {
    const int alpha = in[i + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      // A colour of 200 at alpha 128 gives 25727 / 255 = 100; alpha 255 changes nothing.
      out[i + c] = static_cast<std::uint8_t>(Premultiply(in[i + c], alpha));
    }
    out[i + 3] = static_cast<std::uint8_t>(alpha);
  }
  return result;
}

}  // namespace skin
