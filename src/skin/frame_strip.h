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

// Rebuilds the frames of a strip that is exactly width pixels wide and
// count × height pixels high (count ≥ 1). Each frame keeps the strip's
// transparency mode.
std::vector<PngImage> RebuildFrames(const PngImage& strip, int width, int height,
                                    std::uint32_t count);

// The strip that RebuildFrames turns back into frames: the frames (all of one
// size, at least one) stacked, later ones as differences. The alpha of the
// lower blocks is set opaque.
PngImage EncodeFrameStrip(const std::vector<PngImage>& frames);

}  // namespace skin
