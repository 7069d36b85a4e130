/*
 * Checks the conversion between UTF-8 and UTF-16 at the edges of each encoded length and on broken
 * input. Valid text must survive both directions unchanged; broken input turns into U+FFFD and
 * cannot be turned back, so each direction has its own test for it.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Text {
  std::string utf8;
  std::u16string utf16;
};

void PrintTo(const Text& c, std::ostream* out) {
  *out << testing::PrintToString(c.utf8);
}

class ValidText : public testing::TestWithParam<Text> {};

TEST_P(ValidText, ConvertsBothWaysUnchanged) {
  EXPECT_EQ(platform::Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
  EXPECT_EQ(platform::Utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

// The last text contains a zero character, so its lengths are given; a plain literal would end at
// "a". For U+1F600 the pair comes from 0xF600, what is left above 0x10000: 0xD800 + 0x3D and
// 0xDC00 + 0x200, so D83D DE00.
INSTANTIATE_TEST_SUITE_P(Texts, ValidText,
                         testing::Values(Text{"", u""}, Text{"Data\\a.txt", u"Data\\a.txt"},
                                         Text{"\x7F", u"\x7F"},            // last one-byte form
                                         Text{"\xC2\x80", u"\x80"},        // first two-byte form
                                         Text{"\xC3\x84", u"\u00c4"},      // Ä
                                         Text{"\xE2\x82\xAC", u"\u20ac"},  // €
                                         Text{"\xEF\xBF\xBF", u"\uffff"},  // last three-byte form
                                         Text{"\xF0\x9F\x98\x80", u"\U0001F600"},  // surrogate pair
                                         Text{"\xF4\x8F\xBF\xBF",
                                              u"\U0010FFFF"},  // last code point
                                         Text{std::string("a\0b", 3), std::u16string(u"a\0b", 3)}));

struct InvalidUtf8 {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

void PrintTo(const InvalidUtf8& c, std::ostream* out) {
  *out << c.name;
}

class InvalidSequence : public testing::TestWithParam<InvalidUtf8> {};

// Each byte that does not start a complete character becomes one U+FFFD and
// reading goes on with the next byte.
TEST_P(InvalidSequence, BecomesReplacementCharacters) {
  EXPECT_EQ(platform::Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// Some literals are split because a hex escape takes in the hex digits that follow, such as "b".
// In ED A0 80, the byte A0 may not follow ED, so ED is replaced alone, and A0 and 80 then count as
// stray bytes: three replacements.
INSTANTIATE_TEST_SUITE_P(
    Sequences, InvalidSequence,
    testing::Values(InvalidUtf8{"StrayContinuationByte",
                                "a\x80"
                                "b",
                                u"a\uFFFDb"},
                    InvalidUtf8{"ImpossibleByte", "\xFF", u"\uFFFD"},
                    InvalidUtf8{"TruncatedAtTheEnd", "a\xE2\x82", u"a\uFFFD\uFFFD"},
                    InvalidUtf8{"TruncatedBeforeAscii",
                                "\xE2\x82"
                                "b",
                                u"\uFFFD\uFFFDb"},
                    InvalidUtf8{"OverlongSlash", "\xC0\xAF", u"\uFFFD\uFFFD"},
                    InvalidUtf8{"OverlongThreeBytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
                    InvalidUtf8{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                    InvalidUtf8{"BeyondU10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    InvalidUtf8{"FiveByteLead",
                                "\xF8\x88\x80\x80\x80"
                                "a",
                                u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDa"}),
    [](const testing::TestParamInfo<InvalidUtf8>& info) { return info.param.name; });

TEST(Utf16ToUtf8, UnpairedSurrogatesBecomeReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(platform::Utf16ToUtf8(u"a\xD800"), "a" + replacement);
  EXPECT_EQ(platform::Utf16ToUtf8(u"\xDC00"
                                  u"a"),
            replacement + "a");
  EXPECT_EQ(platform::Utf16ToUtf8(u"\xDE00\xD83D"), replacement + replacement);
  // The first D83D is followed by another high surrogate and is replaced alone. The second must
  // still be free to pair with DE00, so a bad unit must not consume the one after it.
  EXPECT_EQ(platform::Utf16ToUtf8(u"\xD83D\xD83D\xDE00"), replacement + "\xF0\x9F\x98\x80");
}

}  // namespace
