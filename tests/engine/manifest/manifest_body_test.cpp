#include "engine/manifest/manifest_body.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct TextCase {
  const char* name;
  std::string body;
  std::string text;
};

void PrintTo(const TextCase& c, std::ostream* out) {
  *out << c.name;
}

class ManifestTextOf : public testing::TestWithParam<TextCase> {};

TEST_P(ManifestTextOf, Body) {
  EXPECT_EQ(ManifestText(GetParam().body), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ManifestTextOf,
    testing::Values(
        TextCase{"EmptyStaysEmpty", "", ""}, TextCase{"FinalLineFeedIsAdded", "<a/>", "<a/>\n"},
        TextCase{"FinalLineFeedIsNotDoubled", "<a/>\n", "<a/>\n"},
        TextCase{"EveryLineBreakBecomesLineFeed", "a\r\nb\rc\nd\r", "a\nb\nc\nd\n"},
        TextCase{"CarriageReturnBeforeCrLfIsALineOfItsOwn", "a\r\r\nb", "a\n\nb\n"},
        TextCase{"EmptyLinesStay", "a\n\n", "a\n\n"},
        TextCase{"BytesWithoutMarkPassUnchanged", "\xC3\x84\xFF", "\xC3\x84\xFF\n"},
        TextCase{"Utf8MarkIsDropped", "\xEF\xBB\xBF\xC3\x84\r\n", "\xC3\x84\n"},
        TextCase{"Utf8MarkAloneGivesNothing", "\xEF\xBB\xBF", ""},
        TextCase{"Utf8MarkedBodyWithInvalidByte",
                 "\xEF\xBB\xBF"
                 "a\xFF",
                 "a\xEF\xBF\xBD\n"},
        TextCase{"Utf16LittleEndian", std::string("\xFF\xFE\xC4\x00\r\x00\n\x00", 8), "\xC3\x84\n"},
        TextCase{"Utf16BigEndian", std::string("\xFE\xFF\x00\xC4\xD8\x3D\xDE\x00\x00\r", 10),
                 "\xC3\x84\xF0\x9F\x98\x80\n"},
        TextCase{"Utf16OddFinalByte",
                 std::string("\xFF\xFE"
                             "a\x00"
                             "b",
                             5),
                 "a\xEF\xBF\xBD\n"},
        TextCase{"Utf16UnpairedSurrogate",
                 std::string("\xFF\xFE\x00\xD8"
                             "a\x00",
                             6),
                 "\xEF\xBF\xBD"
                 "a\n"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

}  // namespace
