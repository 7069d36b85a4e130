/*
 * Runs the built png-pack program as a child process and checks its exit code, its two output
 * streams and the pack file. The fixture writes two small pictures into a temporary folder; the
 * tests name them on the command line or through a list file. A good run is compared byte for byte
 * with what skin::WritePngPack makes of the same pictures. Exit code 2 stands for a wrong command
 * line and 1 for inputs that cannot be packed, and after either no output file may exist.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pack_fixtures.h"
#include "skin/png_pack.h"
#include "skin/png_pack_writer.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

class PngPackTool : public ::testing::Test {
 protected:
  PngPackTool() {
    folder_.Write("skin/background.png", background_);
    // The space in the name shows that a file name with a blank survives both the list and the
    // command line.
    folder_.Write("skin/en/start button.png", start_);
  }

  ProgramResult Run(std::vector<std::string> arguments) const {
    // The program's path goes in front, so the tests pass just what follows it. The vector is a
    // copy, so the caller's stays as it was.
    arguments.insert(arguments.begin(), BuiltProgram("png-pack"));
    return RunProgram(arguments);
  }

  // Must stay above output_, whose initialiser needs the folder: members are initialised in the
  // order of their declaration. The pictures are ready too before the constructor's body writes
  // them.
  TempFolder folder_;
  const std::string background_ = PngOfColour(QColor(1, 2, 3));
  const std::string start_ = PngOfColour(QColor(4, 5, 6));
  const std::string output_ = (folder_ / "pack.bin").string();
};

TEST_F(PngPackTool, ListAndArgumentsBothMakeThePackOfTheFilesInTheirOrder) {
  // One list with a comment, a CR LF ending, an empty line, blanks around an entry and a tab after
  // the id. Its file names are relative to the list's own folder, skin/.
  const std::filesystem::path list = folder_.Write("skin/pack.list",
                                                   "# the skin\n"
                                                   "-1 background.png\r\n"
                                                   "\n"
                                                   "  50\ten/start button.png  \n");
  const std::string expected = skin::WritePngPack({{-1, background_}, {50, start_}});

  const ProgramResult fromList = Run({output_, "--list", list.string()});
  ASSERT_EQ(fromList.exitCode, 0) << fromList.err;
  EXPECT_EQ(ReadFileBytes(output_), expected);

  // Without this the second comparison could pass on the file the first run left behind.
  std::filesystem::remove(output_);
  const ProgramResult fromArguments =
      Run({output_, "-1=" + (folder_ / "skin/background.png").string(),
           "50=" + (folder_ / "skin/en/start button.png").string()});
  ASSERT_EQ(fromArguments.exitCode, 0) << fromArguments.err;
  EXPECT_EQ(ReadFileBytes(output_), expected);
  EXPECT_EQ(fromArguments.out + fromArguments.err, "");
}

TEST_F(PngPackTool, WrongCommandLinesExitWithTwoAndShowTheUsage) {
  const std::string png = (folder_ / "skin/background.png").string();
  // The bad pairs lack an id, a file or the equals sign, or have an id that is not wholly a
  // number. 2147483648 is one more than the largest signed 32-bit integer.
  const std::vector<std::vector<std::string>> commandLines = {
      {},
      {output_},
      {output_, "--list"},
      {output_, "--list", png, png},
      {output_, png},
      {output_, "=" + png},
      {output_, "1="},
      {output_, "x1=" + png},
      {output_, "2147483648=" + png},
      {output_, "1=" + png, "--list"},
  };
  for (const std::vector<std::string>& arguments : commandLines) {
    const ProgramResult run = Run(arguments);
    EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(arguments);
    EXPECT_NE(run.err.find("usage: png-pack <output>"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(output_));
}

TEST_F(PngPackTool, HelpPrintsTheUsageAndExitsWithZero) {
  for (const char* help : {"--help", "-h"}) {
    const ProgramResult run = Run({help});
    EXPECT_EQ(run.exitCode, 0) << help;
    // Position 0: help opens standard output with the usage, while a wrong command line shows it
    // on standard error.
    EXPECT_EQ(run.out.find("usage: png-pack <output>"), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_FALSE(std::filesystem::exists(output_));
}

TEST_F(PngPackTool, InputsThatAreNoPicturesExitWithOneAndSayWhichAndWhy) {
  folder_.Write("text.png", "not a picture");
  folder_.Write("tail.png", background_ + "x");
  folder_.Write("short.png", background_.substr(0, background_.size() - 1));
  std::string badPixels = background_;
  // A byte of the compressed pixels: the chunk's CRC no longer fits.
  badPixels[badPixels.find("IDAT") + 6] ^= 0x10;
  folder_.Write("crc.png", badPixels);
  const std::string text = (folder_ / "text.png").string();
  const std::string png = (folder_ / "skin/background.png").string();
  const std::string missing = (folder_ / "missing.png").string();
  const std::filesystem::path list = folder_ / "pack.list";

  const struct {
    std::vector<std::string> arguments;
    std::string listContent;  // written to pack.list when not empty
    std::string message;
  } cases[] = {
      {{"1=" + missing}, "", "png-pack: cannot read " + missing + ": No such file or directory\n"},
      {{"1=" + text}, "", "png-pack: " + text + ": not a single PNG file\n"},
      {{"1=" + (folder_ / "tail.png").string()}, "", "not a single PNG file\n"},
      {{"1=" + (folder_ / "short.png").string()}, "", "not a single PNG file\n"},
      {{"1=" + (folder_ / "crc.png").string()}, "", "crc.png: Invalid PNG file\n"},
      {{"7=" + png, "7=" + png}, "", "png-pack: image id 7 listed twice\n"},
      {{"--list", list.string()}, "# nothing\n", "an image pack needs at least one image\n"},
      {{"--list", list.string()},
       "1 skin/background.png\n1 skin/background.png\n",
       list.string() + ":2: image id 1 listed twice\n"},
      {{"--list", list.string()},
       "one text.png\n",
       ":1: a line must start with a 32-bit image id\n"},
      {{"--list", list.string()}, "1\n", ":1: the id must be followed by a file\n"},
      {{"--list", list.string()}, "\n\n1 text.png\n", ":3: " + text + ": not a single PNG file\n"},
  };
  for (const auto& c : cases) {
    // The list cases share one path, so each must bring its own content; an empty one would leave
    // the list of the case before.
    if (!c.listContent.empty()) folder_.Write("pack.list", c.listContent);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), output_);
    const ProgramResult run = Run(arguments);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_TRUE(run.err.ends_with(c.message)) << run.err << "\nexpected the end: " << c.message;
    EXPECT_FALSE(std::filesystem::exists(output_)) << c.message;
  }
}

}  // namespace
