/*
 * Checks how a manifest path is judged and how it is split. PathFault returns nothing for a usable
 * path and otherwise the reason for refusing it; the tables below are grouped by that reason and
 * all run through the same parameterised test. Several paths have more than one fault and so pin
 * which reason wins. PathNames is tested separately for the names it finds between separators.
 */
#include "engine/manifest/path_rules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/code_page.h"

namespace {

constexpr char kOutside[] = "outside the client folder";
constexpr char kDevice[] = "a device name on Windows";
constexpr char kColon[] = "a colon in a name";
constexpr char kTrailing[] = "a name ending in a dot or a space";

struct PathCase {
  std::u16string path;
  std::string fault;  // empty for a usable path
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << '"' << platform::Utf16ToUtf8(c.path) << '"';
}

class EntryPath : public testing::TestWithParam<PathCase> {};

TEST_P(EntryPath, IsUsableUnlessItEscapesOrWindowsMisreadsAName) {
  const std::optional<std::u16string_view> fault = PathFault(GetParam().path);
  // No fault becomes the empty string, which is how the tables mark a usable path.
  EXPECT_EQ(fault ? platform::Utf16ToUtf8(*fault) : "", GetParam().fault);
}

// An empty path has no name that could be refused, and single dots and doubled separators are
// harmless. A device name must match the whole part before the first dot: com10 has a digit too
// many, and in a.con the device name is only the extension.
INSTANTIATE_TEST_SUITE_P(
    Usable, EntryPath,
    testing::Values(PathCase{u"", ""}, PathCase{u"a.txt", ""}, PathCase{u"maps\\a.pak", ""},
                    PathCase{u"maps/a.pak", ""}, PathCase{u".\\a", ""}, PathCase{u"a\\\\b", ""},
                    PathCase{u"a..b", ""}, PathCase{u".hidden", ""}, PathCase{u" lead", ""},
                    // Names that only begin like a device.
                    PathCase{u"console.txt", ""}, PathCase{u"nuls", ""}, PathCase{u"com10", ""},
                    PathCase{u"lpt", ""}, PathCase{u"com\u2074", ""}, PathCase{u"conin", ""},
                    PathCase{u"auxiliary\\con_", ""}, PathCase{u"a.con", ""},
                    PathCase{u"\u00c4\\\u00f6.txt", ""}));

// A step up is refused even where the result would stay inside: a\..\b amounts to b. Being outside
// comes before the other reasons, so \\.\nul is not reported as a device, nor c:x as a colon in a
// name.
INSTANTIATE_TEST_SUITE_P(
    Escaping, EntryPath,
    testing::Values(PathCase{u"..", kOutside}, PathCase{u"a\\..\\b", kOutside},
                    PathCase{u"a/../b", kOutside}, PathCase{u"\\abs", kOutside},
                    PathCase{u"/abs", kOutside}, PathCase{u"C:\\x", kOutside},
                    PathCase{u"c:x", kOutside}, PathCase{u"\\\\server\\share\\x", kOutside},
                    PathCase{u"\\\\?\\C:\\x", kOutside}, PathCase{u"\\\\.\\nul", kOutside},
                    PathCase{u"//server/share/x", kOutside}, PathCase{u"//?/C:/x", kOutside}));

// Letter case and everything from the first dot on are ignored, so con.tar.gz is judged as con.
// Folder names count like file names, and the superscript digits one to three count like plain
// digits.
INSTANTIATE_TEST_SUITE_P(
    Devices, EntryPath,
    testing::Values(PathCase{u"nul", kDevice}, PathCase{u"NUL", kDevice},
                    PathCase{u"Aux.txt", kDevice}, PathCase{u"maps/com1.log", kDevice},
                    PathCase{u"con.tar.gz", kDevice}, PathCase{u"PRN", kDevice},
                    PathCase{u"a\\CoN\\b.txt", kDevice}, PathCase{u"COM0", kDevice},
                    PathCase{u"com9.dat", kDevice}, PathCase{u"LPT0", kDevice},
                    PathCase{u"lpt9", kDevice}, PathCase{u"COM\u00b9", kDevice},
                    PathCase{u"com\u00b2.txt", kDevice}, PathCase{u"LPT\u00b3", kDevice},
                    PathCase{u"CONIN$", kDevice}, PathCase{u"conout$.log", kDevice},
                    // Windows drops the spaces before the extension.
                    PathCase{u"nul .txt", kDevice}));

// A drive letter counts as one only at the start, so x/C: is a colon fault. For nul. the trailing
// dot is reported before the device name, and three dots are an ordinary name with a bad ending,
// not a step up.
INSTANTIATE_TEST_SUITE_P(
    Misread, EntryPath,
    testing::Values(PathCase{u"ab:c", kColon}, PathCase{u"file.txt:stream", kColon},
                    PathCase{u"x\\a:b", kColon}, PathCase{u"x/C:", kColon},
                    PathCase{u"readme.", kTrailing}, PathCase{u"a ", kTrailing},
                    PathCase{u"maps.\\a", kTrailing}, PathCase{u"maps \\a", kTrailing},
                    PathCase{u"...", kTrailing}, PathCase{u"x\\...\\y", kTrailing},
                    PathCase{u"nul.", kTrailing}));

TEST(PathNames, AreTheStepsBetweenSeparatorsWithoutEmptyOnesAndDots) {
  EXPECT_EQ(PathNames(u"a\\b/c.txt"), (std::vector<std::u16string_view>{u"a", u"b", u"c.txt"}));
  // The steps here are a dot, a, an empty one, a dot, b and an empty one after the last slash;
  // only a and b remain.
  EXPECT_EQ(PathNames(u".\\a\\\\.\\b/"), (std::vector<std::u16string_view>{u"a", u"b"}));
  EXPECT_EQ(PathNames(u"..."), (std::vector<std::u16string_view>{u"..."}));
  EXPECT_EQ(PathNames(u""), std::vector<std::u16string_view>{});
}

}  // namespace
