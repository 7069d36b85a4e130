#pragma once

#include <cstdint>

#include "skin/png_image.h"

namespace skin {

// Puts a button's animation frames on screen some other way than by
// repainting the button: a window that can show a frame more cheaply than a
// repaint (an X server keeping every frame as a pixmap of its own) installs
// one on its animated buttons.
class FramePresenter {
 public:
  virtual ~FramePresenter() = default;

  // Shows frame `index` of the strip known by `strip` (a key that changes
  // when the strip does); `frame` holds its pixels. Returns false when it
  // cannot show it now: the button then repaints itself.
  virtual bool Show(std::uint64_t strip, std::uint32_t index, const PngImage& frame) = 0;
};

}  // namespace skin
