// A language switch on the Win32 windows: the second language's texts and
// pictures reach the labels and buttons on the screen, and its status line
// is drawn from the right.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/resources.h"
#include "skin/png_pack.h"
#include "window_win32/painted_control.h"
#include "window_win32/published_site.h"
#include "window_win32/win32_forms.h"

// windows.h makes LoadString a name of its own; the archive's is meant here.
#undef LoadString

namespace {

skin::PngImage PackImage(int id) {
  skin::TPngPack pack;
  pack.Load(platform::ResourceArchive::Own(), 1u);
  skin::PngImage image;
  pack.GetImage(id, image);
  return image;
}

std::u16string Text(std::uint32_t id) {
  return platform::ResourceArchive::Own().LoadString(id);
}

// Where the status line's text has ink on the screen: the columns of the
// label whose pixels differ from the window's picture beneath.
struct Ink {
  int left = -1;
  int right = -1;
};

Ink InkOf(Win32Forms& forms, const TLabel& label) {
  const skin::Rect& place = label.Geometry();
  const std::vector<POINT> pixels = TopMostPixels(forms.interactive(), label);
  const skin::RgbaImage& picture = forms.background().Layer();  // premultiplied
  const ScreenPixels screen(Win32Forms::OnScreen(forms.InteractiveWindow(), place.left, place.top),
                            place.width, place.height);
  Ink ink;
  for (const POINT at : pixels) {
    const std::uint8_t* rgba = picture.Row(at.y) + skin::RgbaImage::kBytesPerPixel * at.x;
    const std::uint32_t beneath =
        (std::uint32_t{rgba[0]} << 16) | (std::uint32_t{rgba[1]} << 8) | rgba[2];
    if (screen.At(at.x - place.left, at.y - place.top) == beneath) continue;
    const int x = at.x - place.left;
    ink.left = ink.left < 0 ? x : std::min(ink.left, x);
    ink.right = std::max(ink.right, x);
  }
  return ink;
}

TEST(Win32LanguageSwitch, TheSecondLanguagesTextsAndPicturesReachTheScreen) {
  PublishedSite site;
  Win32Forms forms(site.Settings());
  forms.Start();
  MainFormControls& c = forms.controls();
  const skin::TImgBtn& fullCheck = *c.FullCheckBtn;
  ASSERT_TRUE(fullCheck.Enabled());
  ASSERT_EQ(c.lblStatus->Tag(), 6) << "download complete";
  const std::vector<POINT> buttonPixels = TopMostPixels(forms.interactive(), fullCheck);
  const std::vector<std::uint32_t> first =
      OpaqueColours(fullCheck, fullCheck.Picture().Pixels(), buttonPixels);
  const std::vector<std::uint32_t> second =
      OpaqueColours(fullCheck, PackImage(151).Pixels(), buttonPixels);
  ASSERT_NE(first, second) << "the two languages' Full check pictures should differ";
  ASSERT_TRUE(ScreenShows(forms.InteractiveWindow(), fullCheck, buttonPixels, first));
  // English runs from the left.
  const Ink english = InkOf(forms, *c.lblStatus);
  ASSERT_GE(english.left, 0);
  EXPECT_LT(english.left, c.lblStatus->Geometry().width / 4);

  forms.interactive().LanguageBtnClick(*c.secondlangBtn);

  EXPECT_EQ(c.lblStatus->Caption(), Text(106));
  EXPECT_EQ(c.fileProgress->Caption(), Text(111));
  EXPECT_TRUE(PumpUntil(
      [&] { return ScreenShows(forms.InteractiveWindow(), fullCheck, buttonPixels, second); }));
  // Arabic runs from the right end of the line.
  const int width = c.lblStatus->Geometry().width;
  Ink arabic;
  EXPECT_TRUE(PumpUntil([&] {
    arabic = InkOf(forms, *c.lblStatus);
    return arabic.left > width / 2;
  })) << arabic.left
      << ".." << arabic.right;
  EXPECT_GE(arabic.right, width - 6);
}

}  // namespace
