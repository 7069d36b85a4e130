/*
 * Checks how a manifest path becomes a place below the client's root: StaysInsideRoot judges the
 * UTF-16 text, and ResolveClientPath joins it to the root. Both have to take the backslash and the
 * slash as separators, on any platform.
 */
#include "platform/client_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/code_page.h"

namespace {

struct PathCase {
  std::u16string path;
  bool inside;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PathCase's namespace.
void PrintTo(const PathCase& c, std::ostream* out) {
  *out << '"' << platform::Utf16ToUtf8(c.path) << '"';
}

class ManifestPath : public testing::TestWithParam<PathCase> {};

TEST_P(ManifestPath, StaysInsideRootUnlessAbsoluteOrWithParentStep) {
  EXPECT_EQ(platform::StaysInsideRoot(GetParam().path), GetParam().inside);
}

// Only a step of exactly two dots is refused, so "..a" and "..." pass, while "a\\.." fails
// although it would end at the root. A colon is refused behind a leading drive letter, not in a
// later step.
INSTANTIATE_TEST_SUITE_P(
    Paths, ManifestPath,
    testing::Values(PathCase{u"", true}, PathCase{u"a.txt", true}, PathCase{u"Data\\a.txt", true},
                    PathCase{u"Data/a.txt", true}, PathCase{u"a..b", true}, PathCase{u"...", true},
                    PathCase{u"a\\...\\b", true}, PathCase{u".\\a", true}, PathCase{u"a\\.", true},
                    PathCase{u"a\\\\b", true}, PathCase{u"..a", true}, PathCase{u"x\\a:b", true},
                    PathCase{u"\u00c4\\..\u00e4", true}, PathCase{u"..", false},
                    PathCase{u"..\\x", false}, PathCase{u"../x", false},
                    PathCase{u"a\\..\\b", false}, PathCase{u"a/../b", false},
                    PathCase{u"a\\..", false}, PathCase{u"a\\../b", false},
                    PathCase{u"\\abs", false}, PathCase{u"/abs", false},
                    PathCase{u"\\\\server\\share", false}, PathCase{u"C:\\x", false},
                    PathCase{u"c:x", false}, PathCase{u"C:", false}));

TEST(ResolveClientPath, PlacesTheManifestPathBelowTheRoot) {
  const std::filesystem::path root = "/client";
  EXPECT_EQ(platform::ResolveClientPath(root, u"a.txt"), std::filesystem::path("/client/a.txt"));
  EXPECT_EQ(platform::ResolveClientPath(root, u"Data\\Sub\\a.txt"),
            std::filesystem::path("/client/Data/Sub/a.txt"));
  EXPECT_EQ(platform::ResolveClientPath(root, u"Data/a.txt"),
            std::filesystem::path("/client/Data/a.txt"));
  EXPECT_EQ(platform::ResolveClientPath(root, u"\u00c4\\\u00f6.txt"),
            std::filesystem::path(u8"/client/\u00c4/\u00f6.txt"));
  // A path with a trailing separator does not equal one without, so plainly appending the empty
  // path to the root would fail here.
  EXPECT_EQ(platform::ResolveClientPath(root, u""), root);
}

}  // namespace
