// The Start button's animation on Win32: its timer advances the frames once
// the update has enabled it, and each frame reaches the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "window_win32/painted_control.h"
#include "window_win32/published_site.h"
#include "window_win32/win32_forms.h"

namespace {

TEST(Win32StartAnimation, TheEnabledStartButtonRunsThroughItsFramesOnTheScreen) {
  PublishedSite site;
  Win32Forms forms(site.Settings());
  forms.Start();
  const skin::TImgBtn& start = *forms.controls().StartBtn;
  ASSERT_TRUE(start.Enabled());
  ASSERT_GT(start.FramesCount(), 1u);
  const std::vector<POINT> pixels = TopMostPixels(forms.interactive(), start);
  ASSERT_FALSE(pixels.empty());

  // Frames seen on the screen, as the button showed them at the time; the
  // frame index goes round the strip meanwhile.
  std::set<std::vector<std::uint32_t>> shown;
  std::set<std::uint32_t> indices;
  EXPECT_TRUE(PumpUntil([&] {
    indices.insert(start.FrameIndex());
    const std::vector<std::uint32_t> frame = OpaqueColours(start, start.Picture().Pixels(), pixels);
    if (ScreenShows(forms.InteractiveWindow(), start, pixels, frame)) shown.insert(frame);
    return shown.size() >= 3;
  })) << shown.size()
      << " different frames seen";
  EXPECT_GE(indices.size(), 3u);
}

}  // namespace
