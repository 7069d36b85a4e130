#pragma once

#include <vector>

#include <QImage>
#include <QRect>
#include <QRegion>

#include "skin/png_image.h"

// One visible control as the window's shape sees it: its rectangle and, for
// an image button, the picture it shows.
struct ShapedControl {
  QRect rect;
  const skin::PngImage* buttonPicture = nullptr;
};

// The interactive window's shape: the placeholder rectangle, then for each
// control in control-list order its rectangle ORed in and, when it is an image
// button whose picture has per-pixel alpha, every fully transparent pixel of
// that picture XORed (a later control covering the spot puts it back; a
// transparent pixel cuts through earlier controls too).
QRegion BuildWindowRegion(const QRect& placeholder, const std::vector<ShapedControl>& controls);
