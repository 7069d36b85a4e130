#pragma once

#include <windows.h>

#include <cstdint>

#include "skin/pixel_mask.h"
#include "skin/rgba_image.h"

// A 32-bit top-down bitmap in blue, green, red, alpha byte order, selected
// into a memory device context of its own: GDI draws text into it, the
// functions below copy and blend the skin's pictures into it, and it goes to
// the screen in one BitBlt or UpdateLayeredWindow. Main thread only.
class DibSection {
 public:
  // Raises platform::Exception when the system refuses the bitmap.
  DibSection(int width, int height);
  ~DibSection();
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;

  HDC Dc() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  skin::Rect Bounds() const { return {0, 0, width_, height_}; }
  // The pixels of a row, once GDI has finished drawing (GdiFlush).
  std::uint8_t* Row(int y);

 private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint8_t* bits_ = nullptr;
};

// Each draws the picture with its top-left corner at (left, top) of the
// target, touching only the pixels inside `clip`.
// Copies the pixels as they are (alpha too), red and blue swapped: a
// premultiplied picture for a layered window, or an opaque one.
void CopyPixels(const skin::RgbaImage& picture, int left, int top, const skin::Rect& clip,
                DibSection& target);
// Blends a premultiplied picture over the target.
void BlendPremultiplied(const skin::RgbaImage& picture, int left, int top, const skin::Rect& clip,
                        DibSection& target);
// Blends a picture of straight (not premultiplied) alpha over the target.
void BlendStraight(const skin::RgbaImage& picture, int left, int top, const skin::Rect& clip,
                   DibSection& target);
// Fills the rectangle with opaque black.
void FillBlack(const skin::Rect& rect, DibSection& target);
