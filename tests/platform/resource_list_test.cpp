/*
 * Checks the two text formats that become a ResourceArchive: the catalogue of numbered strings,
 * and the list that names catalogues and data files. The list tests write their input into a
 * temporary folder, build the archive from it and look the resources up again. Refusals go through
 * ProblemOf and are compared word for word; a catalogue's own message holds just the line, and the
 * list reader puts the list's path and line in front of it.
 */
#include "platform/resource_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/exception.h"
#include "platform/string_catalogue.h"
#include "support/temp_folder.h"

namespace {

using platform::ResourceArchive;
using platform::ResourceType;

// Gives the message of the platform::Exception the action throws. An action that returns normally
// yields "no error", so a case that should have been refused fails with a readable difference;
// exceptions of other types pass through to the test.
std::string ProblemOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::Exception& error) {
    return error.what();
  }
  return "no error";
}

TEST(StringCatalogue, EntriesBecomeStringResourcesWithEscapesResolved) {
  // The entries vary what may stand around them: leading blanks, a tab after the id, blanks after
  // the closing quote, a CRLF ending and a last line without a newline.
  const ResourceArchive archive(
      platform::ParseStringCatalogue("# comment\n"
                                     "\n"
                                     "  0 \"Font|Face\"\n"
                                     "4\t\"Downloading \"   \n"
                                     "16 \"A!\\n\\nB \\\"quoted\\\" \\\\ \\t end\"\r\n"
                                     "104 \"تحميل %s\"\n"
                                     "64832 \"\"\n"
                                     "65535 \"last\""));

  EXPECT_EQ(archive.LoadString(0), u"Font|Face");
  EXPECT_EQ(archive.LoadString(4), u"Downloading ");
  EXPECT_EQ(archive.LoadString(16), u"A!\n\nB \"quoted\" \\ \t end");
  EXPECT_EQ(archive.LoadString(104), u"تحميل %s");
  EXPECT_EQ(archive.LoadString(65535), u"last");
  // Six entries are read, and the one with id 64832 is empty, which leaves five.
  EXPECT_EQ(archive.Resources().size(), 5u) << "an empty text is not stored";
}

TEST(StringCatalogue, LinesItCannotReadAreRefusedWithTheirNumber) {
  const struct {
    const char* source;
    const char* problem;
  } cases[] = {
      {"1 \"a\"\nx \"b\"", "line 2: a line must start with a string id"},
      {"65536 \"a\"", "line 1: string id above 65535"},
      {"1\"a\"", "line 1: the string id must be followed by a space"},
      {"1 a", "line 1: the text must stand in double quotes"},
      {"1 \"a", "line 1: the closing quote is missing"},
      {"1 \"a\\\"", "line 1: the closing quote is missing"},
      {"1 \"a\\r\"", "line 1: unknown escape \\r"},
      {"1 \"a\" b", "line 1: unexpected text after the closing quote"},
      {"1 \"a\"\n\n1 \"b\"", "line 3: string id 1 repeated"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProblemOf([&] { platform::ParseStringCatalogue(c.source); }), c.problem) << c.source;
  }
}

TEST(ResourceList, BuildsTheArchiveFromFilesBesideTheList) {
  TempFolder folder;
  folder.Write("res/texts/strings.txt", "1 \"one\"\n");
  // The length is passed because the content starts with a zero byte; taken as a C string it would
  // be empty.
  folder.Write("res/settings.bin", std::string("\x00\x01\x02", 3));
  folder.Write("res/fonts/my font.ttf", "font");
  // Paths are relative to the list's own folder, and the file is the whole rest of the line, so
  // "my font.ttf" needs no quotes.
  const std::filesystem::path list = folder.Write("res/resources.list",
                                                  "# what goes in\n"
                                                  "STRING texts/strings.txt\n"
                                                  "\n"
                                                  "  RCDATA 64832 settings.bin\r\n"
                                                  "RCDATA TarnwickSerif\tfonts/my font.ttf\n");

  const ResourceArchive archive = platform::BuildArchiveFromList(list);

  EXPECT_EQ(archive.Resources().size(), 3u);
  EXPECT_EQ(archive.LoadString(1), u"one");
  EXPECT_EQ(archive.Find(ResourceType::RcData, 64832u), std::string("\x00\x01\x02", 3));
  // Names are matched without regard to case.
  EXPECT_EQ(archive.Find(ResourceType::RcData, u"tarnwickserif"), "font");
}

TEST(ResourceList, EntriesItCannotUseAreRefusedWithFileAndLine) {
  TempFolder folder;
  folder.Write("a.txt", "1 \"one\"\n");
  folder.Write("b.txt", "1 \"again\"\n");
  folder.Write("bad.txt", "1 one\n");
  folder.Write("data", "x");
  const std::string missing = (folder / "missing").string();
  // In the repeated font the two spellings differ only in case, and the message quotes the later
  // one. Each of the two string catalogues is valid alone; the clash shows when the second joins
  // the first. The last case nests the catalogue's message, with its own line number, inside the
  // list's.
  const struct {
    const char* list;
    std::string problem;
  } cases[] = {
      {"ICON 1 data", "2: unknown resource type \"ICON\" (STRING or RCDATA)"},
      {"STRING", "2: STRING needs a file"},
      {"RCDATA 1", "2: RCDATA needs an id or name and a file"},
      {"RCDATA 1 missing", "2: cannot read " + missing + ": No such file or directory"},
      {"RCDATA Font data\nRCDATA FONT data", "3: resource FONT listed twice"},
      {"STRING a.txt\nSTRING b.txt", "3: string id 1 listed twice"},
      {"STRING bad.txt",
       "2: " + (folder / "bad.txt").string() + ": line 1: the text must stand in double quotes"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path list = folder.Write("resources.list", std::string("#\n") + c.list);
    EXPECT_EQ(ProblemOf([&] { platform::BuildArchiveFromList(list); }),
              list.string() + ":" + c.problem)
        << c.list;
  }
}

TEST(ResourceList, SeveralListsReadBesideTheirOwnFilesMakeOneArchive) {
  TempFolder folder;
  folder.Write("res/strings.txt", "1 \"one\"\n");
  folder.Write("build/pack.bin", "pack");
  const std::filesystem::path stored = folder.Write("res/resources.list", "STRING strings.txt\n");
  const std::filesystem::path built = folder.Write("build/generated.list", "RCDATA 1 pack.bin\n");
  // Names the same file as the generated list does, by another path; repeating the id is enough to
  // be refused, and the error points to the list read last.
  const std::filesystem::path again = folder.Write("again.list", "#\nRCDATA 1 build/pack.bin\n");

  const ResourceArchive archive = platform::BuildArchiveFromLists({stored, built});

  // String 1 and RCDATA 1 stand side by side, as an id has to be unique only within its type.
  EXPECT_EQ(archive.Resources().size(), 2u);
  EXPECT_EQ(archive.LoadString(1), u"one");
  EXPECT_EQ(archive.Find(ResourceType::RcData, 1u), "pack");
  EXPECT_EQ(ProblemOf([&] {
              platform::BuildArchiveFromLists({stored, built, again});
            }),
            again.string() + ":2: resource 1 listed twice");
}

// An id must fit 32 bits: 4294967295 is the largest, and one more is kept as a text name. A single
// character that is no digit, as in "12a", also makes a text.
TEST(ResourceList, DecimalNamesAreIdsAndOtherNamesAreTexts) {
  EXPECT_EQ(platform::ParseResourceName("64832"), platform::ResourceName(64832u));
  EXPECT_EQ(platform::ParseResourceName("4294967295"), platform::ResourceName(4294967295u));
  EXPECT_EQ(platform::ParseResourceName("4294967296"), platform::ResourceName(u"4294967296"));
  EXPECT_EQ(platform::ParseResourceName("12a"), platform::ResourceName(u"12a"));
  EXPECT_EQ(platform::ParseResourceName("Tarnwick"), platform::ResourceName(u"Tarnwick"));
}

}  // namespace
