/*
 * Feeds raw bodies to ManifestText and compares the text that comes back: line breaks turned into
 * line feeds, a final one added where it is needed, and marked UTF-8 or UTF-16 bodies converted.
 * The rows hold the expected text in UTF-8, and the test converts it for the marked bodies, so one
 * table serves every platform.
 */
#include "engine/manifest/manifest_body.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/code_page.h"

namespace {

struct TextCase {
  // Also becomes part of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::string body;
  std::string text;  // UTF-8
  // A body with a byte-order mark comes out in the system's 8-bit code page
  // (UTF-8 on POSIX systems, the ANSI code page on Windows); one without
  // passes byte for byte.
  bool inCodePage = false;
};

void PrintTo(const TextCase& c, std::ostream* out) {
  *out << c.name;
}

class ManifestTextOf : public testing::TestWithParam<TextCase> {};

TEST_P(ManifestTextOf, Body) {
  const TextCase& c = GetParam();
  // Sending the expected text through the same conversion means that whatever the code page does
  // to a character happens on both sides.
  EXPECT_EQ(ManifestText(c.body),
            c.inCodePage ? platform::ToAnsi(platform::Utf8ToUtf16(c.text)) : c.text);
}

// Bodies with zero bytes give their length, since a plain literal would end at the first zero. In
// the big-endian row, 00 C4 is one letter, D8 3D DE 00 a surrogate pair, and 00 0D a lone carriage
// return that becomes the final line feed.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ManifestTextOf,
    testing::Values(TextCase{"EmptyStaysEmpty", "", ""},
                    TextCase{"FinalLineFeedIsAdded", "<a/>", "<a/>\n"},
                    TextCase{"FinalLineFeedIsNotDoubled", "<a/>\n", "<a/>\n"},
                    TextCase{"EveryLineBreakBecomesLineFeed", "a\r\nb\rc\nd\r", "a\nb\nc\nd\n"},
                    TextCase{"CarriageReturnBeforeCrLfIsALineOfItsOwn", "a\r\r\nb", "a\n\nb\n"},
                    TextCase{"EmptyLinesStay", "a\n\n", "a\n\n"},
                    TextCase{"BytesWithoutMarkPassUnchanged", "\xC3\x84\xFF", "\xC3\x84\xFF\n"},
                    TextCase{"Utf8MarkIsDropped", "\xEF\xBB\xBF\xC3\x84\r\n", "\xC3\x84\n", true},
                    TextCase{"Utf8MarkAloneGivesNothing", "\xEF\xBB\xBF", "", true},
                    TextCase{"Utf8MarkedBodyWithInvalidByte",
                             "\xEF\xBB\xBF"
                             "a\xFF",
                             "a\xEF\xBF\xBD\n", true},
                    TextCase{"Utf16LittleEndian", std::string("\xFF\xFE\xC4\x00\r\x00\n\x00", 8),
                             "\xC3\x84\n", true},
                    TextCase{"Utf16BigEndian",
                             std::string("\xFE\xFF\x00\xC4\xD8\x3D\xDE\x00\x00\r", 10),
                             "\xC3\x84\xF0\x9F\x98\x80\n", true},
                    TextCase{"Utf16OddFinalByte",
                             std::string("\xFF\xFE"
                                         "a\x00"
                                         "b",
                                         5),
                             "a\xEF\xBF\xBD\n", true},
                    TextCase{"Utf16UnpairedSurrogate",
                             std::string("\xFF\xFE\x00\xD8"
                                         "a\x00",
                                         6),
                             "\xEF\xBF\xBD"
                             "a\n",
                             true}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

}  // namespace
