#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// What the X server shows in a rectangle of the screen, read through the
// screen's device context: one 0xRRGGBB value per pixel, row by row.
class ScreenPixels {
 public:
  ScreenPixels(POINT topLeft, int width, int height) : width_(width), pixels_(width * height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, topLeft.x, topLeft.y, SRCCOPY);
    GdiFlush();
    const auto* bgra = static_cast<const std::uint32_t*>(bits);
    for (std::size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = bgra[i] & 0xffffffu;
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }

  std::uint32_t At(int x, int y) const { return pixels_[y * width_ + x]; }
  bool operator==(const ScreenPixels&) const = default;

 private:
  int width_;
  std::vector<std::uint32_t> pixels_;
};
