/*
 * Checks and converts the frames first, then writes them row by row into one tall image. The
 * differences are taken between neighbouring source frames, so a reader has to rebuild the frames
 * in order, starting from frame 0.
 */
#include "frame_strip.h"

#include <stdexcept>

namespace skin_art {

QImage EncodeFrameStrip(const std::vector<QImage>& frames) {
  if (frames.empty()) throw std::invalid_argument("a strip needs at least one frame");
  const int width = frames.front().width(), height = frames.front().height();
  std::vector<QImage> rgba;
  for (const QImage& frame : frames) {
    if (frame.size() != frames.front().size())
      throw std::invalid_argument("strip frames differ in size");
    rgba.push_back(frame.convertToFormat(QImage::Format_RGBA8888));
  }
  QImage strip(width, height * static_cast<int>(frames.size()), QImage::Format_RGBA8888);
  for (std::size_t k = 0; k < rgba.size(); ++k) {
    for (int y = 0; y < height; ++y) {
      const uchar* alpha = rgba.front().constScanLine(y);
      const uchar* now = rgba[k].constScanLine(y);
      const uchar* before = k == 0 ? nullptr : rgba[k - 1].constScanLine(y);
      uchar* out = strip.scanLine(static_cast<int>(k) * height + y);
      for (int x = 0; x < 4 * width; x += 4) {
        // XOR undoes itself: red 200 after 180 is stored as 124, and 180 ^ 124 gives 200 back.
        for (int c = 0; c < 3; ++c) out[x + c] = before ? now[x + c] ^ before[x + c] : now[x + c];
        out[x + 3] = alpha[x + 3];
      }
    }
  }
  return strip;
}

}  // namespace skin_art
