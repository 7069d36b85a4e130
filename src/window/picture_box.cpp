/*
 * Keeps a picture as premultiplied pixels, gives the control the picture's size and then announces
 * a changed look.
 */
#include "window/picture_box.h"

#include "skin/premultiply.h"

void TPictureBox::SetPicture(const skin::PngImage& picture) {
  SetPremultiplied(skin::Premultiplied(picture.Pixels()));
}

void TPictureBox::SetPremultiplied(const skin::RgbaImage& premultiplied) {
  premultiplied_ = premultiplied;
  // An empty picture leaves the previous size in place.
  if (!premultiplied_.Empty()) Resize(premultiplied_.Width(), premultiplied_.Height());
  Notify(skin::ControlChange::Look);
}
