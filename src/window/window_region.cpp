/*
 * Builds the interactive window's shape as a pixel mask, where the order of the controls decides
 * which pixels remain.
 */
#include "window/window_region.h"

skin::PixelMask BuildWindowRegion(int width, int height, const skin::Rect& placeholder,
                                  const std::vector<ShapedControl>& controls) {
  skin::PixelMask region(width, height);
  region.Add(placeholder);
  for (const ShapedControl& control : controls) {
    region.Add(control.rect);
    const skin::PngImage* picture = control.buttonPicture;
    if (picture && picture->TransparencyMode() == skin::Transparency::Partial) {
      // The control's rectangle was added just before, so a transparent pixel inside it is set and
      // this flip clears it.
      region.Toggle(picture->Pixels(), skin::PixelMask::Alpha::Transparent, control.rect.left,
                    control.rect.top);
    }
  }
  return region;
}
