#pragma once

#include <cstdint>
#include <vector>

#include "skin/png_image.h"

namespace skin {

// A button's animation travels as one frame strip: a picture `count` frames
// high. Frame 0 is stored plainly, alpha included; every later block holds
// the XOR of each colour byte (red, green, blue) of its frame with the same
// byte of the frame before, which keeps the strip small when frames differ
// little. Alpha is not part of the difference: every frame carries frame 0's
// alpha, and the alpha of the lower blocks is ignored.

// The frames of a strip that is exactly width pixels wide and count × height
// pixels high (count ≥ 1), rebuilt one at a time as they are asked for: only
// the strip (whose pixels it shares with the picture it was cut from) and the
// frame last asked for are held, not count decoded frames. Asking for the
// frame after the last one costs one block; any other frame is rebuilt from
// frame 0. Each frame keeps the strip's transparency mode. Empty when made
// without a strip.
class StripFrames {
 public:
  StripFrames() = default;
  StripFrames(const PngImage& strip, int width, int height, std::uint32_t count);

  bool Empty() const { return count_ == 0; }
  std::uint32_t Count() const { return count_; }
  // Tells strips apart: equal for frames cut from the same strip pixels.
  std::uint64_t StripKey() const { return strip_.Pixels().Key(); }
  // Frame k (k < Count()); valid until the next call.
  const PngImage& Frame(std::uint32_t k);

 private:
  PngImage strip_;
  int width_ = 0;
  int height_ = 0;
  std::uint32_t count_ = 0;
  PngImage frame_;  // frame frameIndex_, or empty before the first request
  std::uint32_t frameIndex_ = 0;
};

// Every frame of such a strip, in order.
std::vector<PngImage> RebuildFrames(const PngImage& strip, int width, int height,
                                    std::uint32_t count);

// The strip that RebuildFrames turns back into frames: the frames (all of one
// size, at least one) stacked, later ones as differences. The alpha of the
// lower blocks is set opaque.
PngImage EncodeFrameStrip(const std::vector<PngImage>& frames);

}  // namespace skin
