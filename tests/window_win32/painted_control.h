#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "skin/rgba_image.h"
#include "window/main_form.h"
#include "window_win32/screen_pixels.h"

// The pixels of a control that the interactive window shows from it alone:
// inside the window's region, under no later control of the list.
inline std::vector<POINT> TopMostPixels(const TMainForm& form, const skin::Control& control) {
  const std::vector<MainFormControls::Entry>& list = form.Controls().list;
  auto later = list.begin();
  while (later != list.end() && later->control.get() != &control) ++later;
  if (later != list.end()) ++later;
  const skin::Rect& place = control.Geometry();
  std::vector<POINT> pixels;
  for (int y = place.top; y < place.Bottom(); ++y) {
    for (int x = place.left; x < place.Right(); ++x) {
      bool covered = !form.Region().Contains(x, y);
      for (auto entry = later; entry != list.end() && !covered; ++entry) {
        covered = entry->control->Visible() && entry->control->Geometry().Contains(x, y);
      }
      if (!covered) pixels.push_back({x, y});
    }
  }
  return pixels;
}

// What the window would show of a picture (straight alpha, its top-left at
// the control's place) at the given pixels of the window: 0xRRGGBB where the
// picture is opaque, kSeeThrough where the background shows through.
inline constexpr std::uint32_t kSeeThrough = 0xff000000u;
inline std::vector<std::uint32_t> OpaqueColours(const skin::Control& control,
                                                const skin::RgbaImage& picture,
                                                const std::vector<POINT>& pixels) {
  std::vector<std::uint32_t> colours;
  for (const POINT at : pixels) {
    const int x = at.x - control.Geometry().left;
    const int y = at.y - control.Geometry().top;
    const std::uint8_t* rgba = x < picture.Width() && y < picture.Height()
                                   ? picture.Row(y) + skin::RgbaImage::kBytesPerPixel * x
                                   : nullptr;
    colours.push_back(rgba && rgba[3] == 255
                          ? (std::uint32_t{rgba[0]} << 16) | (std::uint32_t{rgba[1]} << 8) | rgba[2]
                          : kSeeThrough);
  }
  return colours;
}

// Whether the screen shows those colours at the pixels of the window where
// they are opaque (and there is at least one).
inline bool ScreenShows(HWND window, const skin::Control& control, const std::vector<POINT>& pixels,
                        const std::vector<std::uint32_t>& colours) {
  const skin::Rect& place = control.Geometry();
  RECT frame{};
  GetWindowRect(window, &frame);
  const ScreenPixels screen({frame.left + place.left, frame.top + place.top}, place.width,
                            place.height);
  bool any = false;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (colours[i] == kSeeThrough) continue;
    if (screen.At(pixels[i].x - place.left, pixels[i].y - place.top) != colours[i]) return false;
    any = true;
  }
  return any;
}

// A pixel of the window on a button, by its picture's alpha there: an
// opaque one the window's region holds (a press there reaches the button),
// or a see-through one the region leaves out.
inline std::optional<POINT> ButtonPixel(const TMainForm& form, const skin::TImgBtn& button,
                                        bool opaque) {
  const skin::RgbaImage& picture = button.Picture().Pixels();
  const skin::Rect& place = button.Geometry();
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const int alpha = picture.Row(y)[skin::RgbaImage::kBytesPerPixel * x + 3];
      const bool held = form.Region().Contains(place.left + x, place.top + y);
      if (opaque ? alpha == 255 && held : alpha == 0 && !held) {
        return POINT{place.left + x, place.top + y};
      }
    }
  }
  return std::nullopt;
}
