/*
 * Builds a premultiplied copy of a picture pixel by pixel.
 */
#include "window/background_layer.h"

#include <cstddef>

QImage PremultipliedPixels(const skin::PngImage& picture) {
  const QImage& source = picture.Pixels();
  QImage layer(source.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < source.height(); ++y) {
    const uchar* in = source.constScanLine(y);
    auto* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
    for (int x = 0; x < source.width(); ++x) {
      const uchar* pixel = in + std::ptrdiff_t{4} * x;
      const int alpha = pixel[3];
      // Red 200 at alpha 128 becomes (25600 + 127) / 255 = 100. qRgba packs the bytes into the
      // 32-bit value this format stores.
      out[x] = qRgba(Premultiply(pixel[0], alpha), Premultiply(pixel[1], alpha),
                     Premultiply(pixel[2], alpha), alpha);
    }
  }
  return layer;
}
