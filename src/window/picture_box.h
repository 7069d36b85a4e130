#pragma once

#include "skin/control.h"
#include "skin/png_image.h"
#include "skin/rgba_image.h"

// A picture control that sizes itself to its picture and shows it with its
// alpha over whatever lies below. The picture is kept premultiplied, the
// form blending copies take without converting: the window's controls
// repaint parts of it many times a second.
class TPictureBox : public skin::Control {
 public:
  void SetPicture(const skin::PngImage& picture);
  // The same with the picture already premultiplied: the pixels are shared,
  // not copied.
  void SetPremultiplied(const skin::RgbaImage& premultiplied);
  const skin::RgbaImage& Premultiplied() const { return premultiplied_; }

 private:
  skin::RgbaImage premultiplied_;
};
