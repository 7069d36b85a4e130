#pragma once

#include <QImage>
#include <vector>

namespace skin_art {

// Packs equally sized frames into one strip of frames stacked top to bottom,
// as the launcher's image button cuts it: frame 0 plain with its alpha; each
// later frame as the XOR of its red, green and blue bytes with the previous
// frame's, so still parts of the animation store as zeros and pack small.
// Every frame shows with frame 0's alpha, so the strip's lower rows carry
// frame 0's alpha too. Returns RGBA8888 (not premultiplied).
QImage EncodeFrameStrip(const std::vector<QImage>& frames);

}  // namespace skin_art
