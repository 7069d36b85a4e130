/*
 * Feeds lists of manifest paths, one path at a time, to a PathClashFinder and compares the first
 * clash it returns, flattened to one line of text, with the line that the case expects. Every case
 * gets a new finder, so paths of one case cannot clash with those of another. An empty expected
 * line means that the finder accepted every path of the case.
 */
#include "engine/manifest/path_clash.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/code_page.h"

namespace {

constexpr char kCase[] = "one name in two letter cases";
constexpr char kSpelling[] = "two spellings of one file";

struct ClashCase {
  const char* name;
  std::vector<std::u16string> paths;  // added in this order
  // Both paths stand in full and exactly as they were added, the earlier one first, even when only
  // a folder name in them differs.
  std::string clash;                  // "first | second | reason", or empty
};

void PrintTo(const ClashCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Described(const PathClash& clash) {
  return platform::Utf16ToUtf8(clash.first) + " | " + platform::Utf16ToUtf8(clash.second) + " | " +
         platform::Utf16ToUtf8(clash.reason);
}

class PathClashes : public testing::TestWithParam<ClashCase> {};

TEST_P(PathClashes, AreFoundBetweenTheFirstTwoPathsThatClash) {
  PathClashFinder finder;
  std::string found;
  // With x, A\1, X, a\2 the first two calls return nothing and X clashes with x. The loop ends
  // there, so a\2, which would clash with A\1, is never added.
  for (const std::u16string& path : GetParam().paths) {
    const std::optional<PathClash> clash = finder.Add(path);
    if (clash) {
      found = Described(*clash);
      break;
    }
  }
  // An unexpected clash fails here just as a missed one does, because found stays empty unless Add
  // returned something.
  EXPECT_EQ(found, GetParam().clash);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathClashes,
    testing::Values(
        ClashCase{"DistinctFiles", {u"a", u"b", u"maps\\a", u"maps\\b", u"ab", u"a.b"}, ""},
        ClashCase{"TheSamePathTwiceIsOneEntry", {u"Maps\\A.pak", u"Maps\\A.pak"}, ""},
        ClashCase{"SameFolderSpelledAlike", {u"Maps\\a.pak", u"Maps/b.pak", u"Maps\\sub\\c"}, ""},
        ClashCase{"FilesInCase",
                  {u"Maps/A.pak", u"maps/a.pak"},
                  std::string("Maps/A.pak | maps/a.pak | ") + kCase},
        ClashCase{"FolderInCase",
                  {u"Maps\\a.pak", u"x", u"maps\\b.pak"},
                  std::string("Maps\\a.pak | maps\\b.pak | ") + kCase},
        ClashCase{"DeepFolderInCase",
                  {u"a\\B\\c\\d", u"a\\b\\c\\e"},
                  std::string("a\\B\\c\\d | a\\b\\c\\e | ") + kCase},
        ClashCase{
            "FileAndFolderInCase", {u"Data", u"data\\x"}, std::string("Data | data\\x | ") + kCase},
        ClashCase{"SameNameInDifferentFoldersIsNoClash", {u"a\\x", u"b\\X"}, ""},
        ClashCase{"GreekAndCyrillicLetters",
                  {u"\u0392\u03a3", u"\u03b2\u03c2"},
                  "\xCE\x92\xCE\xA3 | \xCE\xB2\xCF\x82 | " + std::string(kCase)},
        ClashCase{"OtherSeparator", {u"a\\b", u"a/b"}, std::string("a\\b | a/b | ") + kSpelling},
        ClashCase{"DotStepAndDoubleSeparator",
                  {u"a\\b", u".\\a\\\\b"},
                  std::string("a\\b | .\\a\\\\b | ") + kSpelling},
        // Only the first clash counts; the finder is not asked again after it.
        ClashCase{
            "FirstClashInOrder", {u"x", u"A\\1", u"X", u"a\\2"}, std::string("x | X | ") + kCase}),
    [](const testing::TestParamInfo<ClashCase>& info) { return info.param.name; });

}  // namespace
