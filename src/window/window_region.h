#pragma once

#include <vector>

#include "skin/pixel_mask.h"
#include "skin/png_image.h"

// One visible control as the window's shape sees it: its rectangle and, for
// an image button, the picture it shows.
struct ShapedControl {
  skin::Rect rect;
  const skin::PngImage* buttonPicture = nullptr;
};

// The interactive window's shape, over a window of the given size: the
// placeholder rectangle, then for each control in control-list order its
// rectangle taken in and, when it is an image button whose picture has
// per-pixel alpha, every fully transparent pixel of that picture toggled (a
// later control covering the spot puts it back; a transparent pixel cuts
// through earlier controls too).
skin::PixelMask BuildWindowRegion(int width, int height, const skin::Rect& placeholder,
                                  const std::vector<ShapedControl>& controls);
