// What a label shows, without a toolkit: texts shortened to its width by a
// measure of its font, paths kept left to right, and which texts run right
// to left.
#include <gtest/gtest.h>

#include "window/label.h"
#include "window/language.h"

namespace {

// Every character (UTF-16 unit, so a surrogate pair counts twice) 10 pixels
// wide, the marks that draw nothing none.
int TenPixels(std::u16string_view text) {
  int width = 0;
  for (const char16_t unit : text) {
    if (unit != kLeftToRightEmbedding && unit != kPopDirectionalFormatting) width += 10;
  }
  return width;
}

TEST(LabelElide, TextsAreShortenedToTheRoomKeepingAsMuchAsFits) {
  const struct Case {
    const char* what;
    std::u16string text;
    int room;
    std::u16string right;
    std::u16string middle;
  } cases[] = {
      {"fits exactly", u"abcdef", 60, u"abcdef", u"abcdef"},
      {"one character too long", u"abcdefg", 60, u"abcde…", u"abc…fg"},
      {"a room between characters rounds down", u"abcdefghij", 59, u"abcd…", u"ab…ij"},
      {"room for the ellipsis alone", u"abcdef", 10, u"…", u"…"},
      {"no room at all still shows the ellipsis", u"abcdef", 0, u"…", u"…"},
      {"empty", u"", 0, u"", u""},
      {"the cut moves before a surrogate pair", u"ab\U0001F600cd", 40, u"ab…", u"ab…d"},
      {"a pair near the start is kept whole or left out", u"a\U0001F600bcde", 30, u"a…", u"a…e"},
      {"a pair near the end is kept whole or left out", u"abcd\U0001F600e", 50, u"abcd…", u"ab…e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string right = ElideRight(c.text, c.room, TenPixels);
    const std::u16string middle = ElideMiddle(c.text, c.room, TenPixels);
    EXPECT_TRUE(right == c.right) << right.size();
    EXPECT_TRUE(middle == c.middle) << middle.size();
    if (c.room >= 10) {
      EXPECT_LE(TenPixels(right), c.room);
      EXPECT_LE(TenPixels(middle), c.room);
    }
  }
}

TEST(LabelElide, APathIsShownWithSlashesBetweenMarksAndLosesItsMiddleWhenTooLong) {
  TLabel label;
  label.Resize(200, 20);
  label.SetCaption(u"Get data\\maps\\x.pak", 15);
  EXPECT_TRUE(label.ShownText(TenPixels) == u"Get \u202Adata/maps/x.pak\u202C");
  EXPECT_TRUE(label.Caption() == u"Get data\\maps\\x.pak");

  // The sentence takes 40 of 120 pixels; the path gets the rest.
  label.Resize(120, 20);
  EXPECT_TRUE(label.ShownText(TenPixels) == u"Get \u202Adata…pak\u202C");

  // A text without a path loses its end.
  label.SetCaption(u"Download complete");
  EXPECT_TRUE(label.ShownText(TenPixels) == u"Download co…");
}

TEST(LabelElide, ATextRunsRightToLeftWhenItsFirstLetterDoes) {
  const struct Case {
    std::u16string text;
    bool rightToLeft;
  } cases[] = {
      {u"تحميل maps", true}, {u"maps تحميل", false},
      {u"12: תיקייה", true},  // digits and punctuation have no direction
      {u"\uFEB0", true},      // an Arabic presentation form
      {u"Ünïcode", false},   {u"42 %", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RightToLeftText(c.text), c.rightToLeft) << c.text.size();
  }
}

}  // namespace
