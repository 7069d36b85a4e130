#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "support/run_program.h"
#include "support/stand_in_program.h"
#include "support/temp_folder.h"

namespace {

using platform::ResourceArchive;
using platform::ResourceType;

// The initial -1 matches none of the statuses expected here, so a result that was never filled in
// cannot pass for a real one.
struct ToolRun {
  int exitCode = -1;
  std::string output;
};

// Runs the operator's resource-pack with the arguments and collects what it
// prints on both streams (it writes to one of them at a time).
ToolRun RunResourcePack(const std::vector<std::string>& arguments) {
  // The program's own path goes first, as argv[0]; the tool's arguments follow it.
  std::vector<std::string> argv = {BuiltProgram("resource-pack")};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const ProgramResult run = RunProgram(argv);
  return {run.exitCode, run.out + run.err};
}

// GoogleTest creates a new fixture object for each test, so what one test writes into the program
// does not reach the next.
class ResourcePackTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  // Must be declared after folder_: members are initialized in declaration order, and this one
  // copies a file into that folder.
  const std::filesystem::path program_ = CopyStandInProgram(folder_.path(), "program");
};

TEST_F(ResourcePackTest, AppendPutsTheProjectCatalogueIntoARunnableProgram) {
  const ToolRun run =
      RunResourcePack({"append", program_.string(), LAUNCHER_SOURCE_DIR "/resources/strings.list"});

  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "");
  // The program must still start and end normally with the archive attached.
  EXPECT_EQ(RunProgram({program_.string()}).exitCode, 0);
  const ResourceArchive archive = ResourceArchive::ReadFrom(program_);
  EXPECT_EQ(archive.LoadString(4), u"Downloading ");
  EXPECT_EQ(archive.LoadString(104), u"تحميل %s");
}

TEST_F(ResourcePackTest, ReplaceChangesOneResourceAndKeepsTheOthers) {
  const std::filesystem::path list = folder_.Write("res/resources.list",
                                                   "STRING strings.txt\n"
                                                   "RCDATA TarnwickSerif font.ttf\n");
  folder_.Write("res/strings.txt", "1 \"one\"\n2 \"two\"\n");
  folder_.Write("res/font.ttf", "old font");
  folder_.Write("new font.ttf", "new font");
  folder_.Write("text.txt", "تحميل %s\n");
  ASSERT_EQ(RunResourcePack({"append", program_.string(), list.string()}).exitCode, 0);

  // Spelled in another case than in the list, the name must still hit the existing font; otherwise
  // a second font would be added and the count below would be off.
  const ToolRun font = RunResourcePack({"replace", program_.string(), "RCDATA", "tarnwickSERIF",
                                        (folder_ / "new font.ttf").string()});
  const ToolRun text = RunResourcePack(
      {"replace", program_.string(), "STRING", "2", (folder_ / "text.txt").string()});
  // The list has no resource 64832, so this replace adds one: two strings, the font and this make
  // the four counted below.
  const ToolRun settings = RunResourcePack(
      {"replace", program_.string(), "RCDATA", "64832", (folder_ / "new font.ttf").string()});

  ASSERT_EQ(font.exitCode, 0) << font.output;
  ASSERT_EQ(text.exitCode, 0) << text.output;
  ASSERT_EQ(settings.exitCode, 0) << settings.output;
  const ResourceArchive archive = ResourceArchive::ReadFrom(program_);
  EXPECT_EQ(archive.Resources().size(), 4u);
  EXPECT_EQ(archive.LoadString(1), u"one");
  // For a string, replace takes the file as plain text and not as a catalogue, so the final
  // newline stays.
  EXPECT_EQ(archive.LoadString(2), u"تحميل %s\n") << "the file's whole content";
  EXPECT_EQ(archive.Find(ResourceType::RcData, u"TarnwickSerif"), "new font");
  EXPECT_EQ(archive.Find(ResourceType::RcData, 64832u), "new font");
}

TEST_F(ResourcePackTest, AppendJoinsSeveralListsAndRefusesAResourceNamedInTwo) {
  folder_.Write("a/data", "from a");
  folder_.Write("b/data", "from b");
  const std::filesystem::path a = folder_.Write("a/resources.list", "RCDATA 1 data\n");
  const std::filesystem::path b = folder_.Write("b/generated.list", "RCDATA Font data\n");
  const std::filesystem::path again = folder_.Write("again.list", "RCDATA 1 b/data\n");

  const ToolRun joined = RunResourcePack({"append", program_.string(), a.string(), b.string()});
  // Runs on the program that already holds the joined archive. "again" names id 1 as list a does,
  // though its data is another file.
  const ToolRun twice = RunResourcePack({"append", program_.string(), a.string(), again.string()});

  ASSERT_EQ(joined.exitCode, 0) << joined.output;
  EXPECT_EQ(twice.exitCode, 1);
  EXPECT_EQ(twice.output, "resource-pack: " + again.string() + ":1: resource 1 listed twice\n");
  // What is read here is the first run's archive; the refused second run must not have changed it.
  const ResourceArchive archive = ResourceArchive::ReadFrom(program_);
  EXPECT_EQ(archive.Resources().size(), 2u);
  EXPECT_EQ(archive.Find(ResourceType::RcData, 1u), "from a");
  EXPECT_EQ(archive.Find(ResourceType::RcData, u"font"), "from b");
}

TEST_F(ResourcePackTest, WrongCommandLinesExitWithTwoAndShowTheUsage) {
  folder_.Write("file", "x");
  const std::string file = (folder_ / "file").string();
  // In order: no command, an unknown command, append without a list, replace without a file, an
  // unknown type, a string id that is no number, one above 65535, and an empty name.
  const std::vector<std::vector<std::string>> commandLines = {
      {},
      {"pack", program_.string(), file},
      {"append", program_.string()},
      {"replace", program_.string(), "RCDATA", "1"},
      {"replace", program_.string(), "ICON", "1", file},
      {"replace", program_.string(), "STRING", "Name", file},
      {"replace", program_.string(), "STRING", "65536", file},
      {"replace", program_.string(), "RCDATA", "", file},
  };
  for (const std::vector<std::string>& arguments : commandLines) {
    const ToolRun run = RunResourcePack(arguments);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("usage: resource-pack append"), std::string::npos) << run.output;
  }
  EXPECT_TRUE(ResourceArchive::ReadFrom(program_).Resources().empty());
}

TEST_F(ResourcePackTest, HelpPrintsTheUsageAndExitsWithZero) {
  for (const char* help : {"--help", "-h"}) {
    const ToolRun run = RunResourcePack({help});
    EXPECT_EQ(run.exitCode, 0) << help;
    // Position 0 means that the usage opens the output; for wrong command lines it may stand
    // anywhere in it.
    EXPECT_EQ(run.output.find("usage: resource-pack append"), 0u) << run.output;
  }
}

TEST_F(ResourcePackTest, FailuresExitWithOneAndSayWhat) {
  const std::string missing = (folder_ / "missing").string();
  // The entry is looked up beside the list, so it leads to the same path as the variable missing
  // above.
  const std::filesystem::path list = folder_.Write("resources.list", "RCDATA 1 missing\n");
  folder_.Write("file", "x");
  // A list that cannot be read is reported by its path alone, while an unreadable file named in a
  // list gets the list's path and line in front. In the last case the data file exists, so the
  // error concerns the program to be written.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"append", program_.string(), missing},
       "resource-pack: cannot read " + missing + ": No such file or directory\n"},
      {{"append", program_.string(), list.string()},
       "resource-pack: " + list.string() + ":1: cannot read " + missing +
           ": No such file or directory\n"},
      {{"replace", program_.string(), "RCDATA", "1", missing},
       "resource-pack: cannot read " + missing + ": No such file or directory\n"},
      {{"replace", missing, "RCDATA", "1", (folder_ / "file").string()},
       "resource-pack: cannot write " + missing + ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunResourcePack(c.arguments);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_EQ(run.output, c.message);
  }
}

}  // namespace
