/*
 * Owns a 32-bit bitmap that both GDI and direct pixel code write to, and holds the loops that put
 * RGBA pictures into it. Each drawing function first cuts its rectangle down to the target's
 * bounds, then walks rows through Row, which flushes GDI's pending drawing. The three picture
 * functions share ForEachPixel and differ only in the pixel rule; FillBlack has no source picture
 * and loops by itself.
 */
#include "window/win32/dib_section.h"

#include "window/win32/last_error.h"

namespace {

// Where a picture placed at (left, top) meets the clip and the target.
skin::Rect Overlap(const skin::RgbaImage& picture, int left, int top, const skin::Rect& clip,
                   const DibSection& target) {
  return skin::Rect{left, top, picture.Width(), picture.Height()}.Intersected(clip).Intersected(
      target.Bounds());
}

// Calls pixel(source, target) for every pixel of the overlap; both point at
// four bytes (source RGBA, target BGRA).
template <typename Pixel>
void ForEachPixel(const skin::RgbaImage& picture, int left, int top, const skin::Rect& clip,
                  DibSection& target, Pixel pixel) {
  const skin::Rect area = Overlap(picture, left, top, clip, target);
  if (area.Empty()) return;
  for (int y = area.top; y < area.Bottom(); ++y) {
    // Source positions count from the picture's own corner: with left = -10 and area.left = 0,
    // reading starts at picture column 10.
    const std::uint8_t* from = picture.Row(y - top) + 4 * (area.left - left);
    std::uint8_t* to = target.Row(y) + 4 * area.left;
    for (int x = 0; x < area.width; ++x, from += 4, to += 4) pixel(from, to);
  }
}

// Adds what shows through of the target, rounded to nearest: source 100, target 200, keep 128
// gives 100 + 25727 / 255 = 200. The sum fits a byte as long as source is at most 255 - keep,
// which holds for premultiplied colours.
std::uint8_t Blend(int source, int target, int keep) {
  return static_cast<std::uint8_t>(source + (target * keep + 127) / 255);
}

}  // namespace

DibSection::DibSection(int width, int height) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_) ThrowLastError("CreateDIBSection");
  bits_ = static_cast<std::uint8_t*>(bits);
  dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) {
    // The destructor does not run when the constructor throws, so the bitmap is released here.
    DeleteObject(bitmap_);
    ThrowLastError("CreateCompatibleDC");
  }
  previous_ = SelectObject(dc_, bitmap_);
}

DibSection::~DibSection() {
  // A bitmap should not be deleted while selected into a device context, so the old one goes back
  // first.
  SelectObject(dc_, previous_);
  DeleteDC(dc_);
  DeleteObject(bitmap_);
}

std::uint8_t* DibSection::Row(int y) {
  GdiFlush();
  // Four bytes per pixel leave no padding between rows, so a row takes exactly 4 * width bytes.
  return bits_ + std::size_t{4} * static_cast<std::size_t>(width_) * static_cast<std::size_t>(y);
}

void CopyPixels(const skin::RgbaImage& picture, int left, int top, const skin::Rect& clip,
                DibSection& target) {
  ForEachPixel(picture, left, top, clip, target, [](const std::uint8_t* from, std::uint8_t* to) {
    to[0] = from[2];
    to[1] = from[1];
    to[2] = from[0];
    to[3] = from[3];
  });
}

void BlendPremultiplied(const skin::RgbaImage& picture, int left, int top, const skin::Rect& clip,
                        DibSection& target) {
  ForEachPixel(picture, left, top, clip, target, [](const std::uint8_t* from, std::uint8_t* to) {
    const int keep = 255 - from[3];
    to[0] = Blend(from[2], to[0], keep);
    to[1] = Blend(from[1], to[1], keep);
    to[2] = Blend(from[0], to[2], keep);
    to[3] = Blend(from[3], to[3], keep);
  });
}

void BlendStraight(const skin::RgbaImage& picture, int left, int top, const skin::Rect& clip,
                   DibSection& target) {
  ForEachPixel(picture, left, top, clip, target, [](const std::uint8_t* from, std::uint8_t* to) {
    const int alpha = from[3];
    const int keep = 255 - alpha;
    // Premultiplies the colour first: 200 at alpha 128 becomes 25727 / 255 = 100.
    to[0] = Blend((from[2] * alpha + 127) / 255, to[0], keep);
    to[1] = Blend((from[1] * alpha + 127) / 255, to[1], keep);
    to[2] = Blend((from[0] * alpha + 127) / 255, to[2], keep);
    to[3] = Blend(alpha, to[3], keep);
  });
}

void FillBlack(const skin::Rect& rect, DibSection& target) {
  const skin::Rect area = rect.Intersected(target.Bounds());
  if (area.Empty()) return;
  for (int y = area.top; y < area.Bottom(); ++y) {
    std::uint8_t* row = target.Row(y) + 4 * area.left;
    for (int x = 0; x < area.width; ++x, row += 4) {
      row[0] = row[1] = row[2] = 0;
      row[3] = 255;
    }
  }
}
