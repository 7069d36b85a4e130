#include "window/window_region.h"

#include "window/alpha_region.h"

QRegion BuildWindowRegion(const QRect& placeholder, const std::vector<ShapedControl>& controls) {
  QRegion region(placeholder);
  for (const ShapedControl& control : controls) {
    region = region.united(control.rect);
    const skin::PngImage* picture = control.buttonPicture;
    if (picture && picture->TransparencyMode() == skin::Transparency::Partial) {
      region = region.xored(
          PixelsByAlpha(picture->Pixels(), AlphaPixels::Transparent, control.rect.topLeft()));
    }
  }
  return region;
}
