/*
 * Checks the conversions between UTF-8 and UTF-16 around their length limit and on malformed
 * input. A result that would reach 4095 units of its own encoding raises one warning and is cut to
 * at most 4095, with no character split. The recorder is created before each measured conversion
 * so that it catches the warning. The tables approach the limit from both sides, with characters
 * that end on it or lie across it.
 */
#include "engine/manifest/text_conversion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "support/message_recorder.h"

namespace {

const std::string kGrinning = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 code units
const std::string kEuro = "\xE2\x82\xAC";          // U+20AC: three UTF-8 bytes

std::string Repeat(char c, std::size_t count) {
  return std::string(count, c);
}

// A list of one line, so that comparing it with the recorder's lines also fails when the warning
// comes twice.
std::vector<std::string> TooLongWarning(const std::string& shownUtf8) {
  return {"Warning: Too long: \"" + shownUtf8 + "\""};
}

// The warning shows the attribute's bytes read in the system's 8-bit code
// page (UTF-8 on POSIX systems, the ANSI code page on Windows).
std::string InCodePage(const std::string& bytes) {
  return platform::Utf16ToUtf8(platform::FromAnsi(bytes));
}

struct FromUtf8Case {
  const char* name;
  std::string utf8;
  std::size_t units;  // length of the result
  bool warns;
};

void PrintTo(const FromUtf8Case& c, std::ostream* out) {
  *out << c.name;
}

class FromUtf8Length : public testing::TestWithParam<FromUtf8Case> {};

TEST_P(FromUtf8Length, WarnsFrom4095CodeUnitsAndCutsThere) {
  const FromUtf8Case& c = GetParam();
  MessageRecorder recorder;
  const std::u16string text = FromUtf8(c.utf8);
  EXPECT_EQ(text.size(), c.units);
  // The expected text is the start of the unlimited conversion, so this checks the content as well
  // as the length.
  EXPECT_EQ(text, platform::Utf8ToUtf16(c.utf8).substr(0, c.units));
  // The warning quotes the whole input, not the cut result: for 5000 letters it shows all 5000. It
  // appears at exactly 4095 too, where nothing is cut.
  EXPECT_EQ(recorder.Lines(),
            c.warns ? TooLongWarning(InCodePage(c.utf8)) : std::vector<std::string>{});
  if (c.warns) {
    EXPECT_EQ(recorder.Messages().front().icon, platform::MessageIcon::Warning);
  }
}

// 4093 letters and a surrogate pair make 4095 units, which just fit. With 4094 letters the pair
// would end at 4096; cutting at 4095 would leave half of it, so the whole pair goes and 4094 units
// remain.
INSTANTIATE_TEST_SUITE_P(
    Lengths, FromUtf8Length,
    testing::Values(FromUtf8Case{"Short", "Data\\a.txt", 10, false},
                    FromUtf8Case{"Units4094", Repeat('a', 4094), 4094, false},
                    FromUtf8Case{"Units4095", Repeat('a', 4095), 4095, true},
                    FromUtf8Case{"Units5000", Repeat('a', 5000), 4095, true},
                    // Ä is two bytes but one code unit: the limit counts units.
                    FromUtf8Case{"TwoByteCharacters4094",
                                 [] {
                                   std::string s;
                                   // 4094 of these make 8188 bytes, far above the limit if bytes
                                   // were counted, yet no warning is due.
                                   for (int i = 0; i < 4094; ++i) s += "\xC3\x84";
                                   return s;
                                 }(),
                                 4094, false},
                    FromUtf8Case{"PairEndsAtTheLimit", Repeat('a', 4093) + kGrinning, 4095, true},
                    FromUtf8Case{"PairAcrossTheLimitIsDropped", Repeat('a', 4094) + kGrinning, 4094,
                                 true}),
    [](const testing::TestParamInfo<FromUtf8Case>& info) { return info.param.name; });

TEST(FromUtf8, InvalidBytesBecomeReplacementCharacters) {
  // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
  // the escape before it.
  EXPECT_EQ(FromUtf8("a\xFF"
                     "b"),
            u"a\uFFFDb");
}

struct ToUtf8Case {
  const char* name;
  std::string utf8;  // the text to convert, given in UTF-8
  std::size_t bytes;
  bool warns;
};

void PrintTo(const ToUtf8Case& c, std::ostream* out) {
  *out << c.name;
}

class ToUtf8Length : public testing::TestWithParam<ToUtf8Case> {};

TEST_P(ToUtf8Length, WarnsFrom4095BytesAndNeverCutsInsideACharacter) {
  const ToUtf8Case& c = GetParam();
  MessageRecorder recorder;
  const std::string utf8 = ToUtf8(platform::Utf8ToUtf16(c.utf8));
  EXPECT_EQ(utf8, c.utf8.substr(0, c.bytes));
  // Here the warning shows the text itself, with no detour through the system's code page as in
  // the other direction.
  EXPECT_EQ(recorder.Lines(), c.warns ? TooLongWarning(c.utf8) : std::vector<std::string>{});
  if (c.warns) {
    EXPECT_EQ(recorder.Messages().front().icon, platform::MessageIcon::Warning);
  }
}

// The limit counts bytes here. 4092 letters and a three-byte character give 4095 and fit; one
// letter more gives 4096, so the character is dropped whole and 4093 bytes remain.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ToUtf8Length,
    testing::Values(
        ToUtf8Case{"Short", "files.xml", 9, false},
        ToUtf8Case{"Bytes4094", Repeat('a', 4094), 4094, false},
        ToUtf8Case{"Bytes4095", Repeat('a', 4095), 4095, true},
        ToUtf8Case{"Bytes5000", Repeat('a', 5000), 4095, true},
        ToUtf8Case{"CharacterEndsAtTheLimit", Repeat('a', 4092) + kEuro, 4095, true},
        ToUtf8Case{"ThreeBytesAcrossTheLimit", Repeat('a', 4093) + kEuro, 4093, true},
        ToUtf8Case{"FourBytesAcrossTheLimit", Repeat('a', 4092) + kGrinning, 4092, true},
        ToUtf8Case{"TwoBytesAcrossTheLimit", Repeat('a', 4094) + "\xC3\xA9", 4094, true}),
    [](const testing::TestParamInfo<ToUtf8Case>& info) { return info.param.name; });

// The surrogate is followed by b and not by its second half, so it alone is replaced by U+FFFD,
// three bytes in UTF-8, and the letters around it survive.
TEST(ToUtf8, UnpairedSurrogateBecomesReplacementCharacter) {
  EXPECT_EQ(ToUtf8(u"a\xD800"
                   u"b"),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
