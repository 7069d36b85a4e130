/*
 * Checks where the file with the stored timestamp lies, how its eight bytes are read, and how it
 * is replaced. Reads and writes go through a RootFolder opened on a temporary folder, and some
 * tests plant a link in it to show that neither leads outside. An absent file reads as 0, while
 * one that cannot be opened raises.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/run/state_file.h"
#include "platform/exception.h"
#include "support/links.h"
#include "support/temp_folder.h"
#include "support/test_site.h"

namespace {

TEST(StateFile, LiesInTheFolderOfTheGamePath) {
  const std::filesystem::path root = "/client";
  EXPECT_EQ(StateFilePath(root, u"game"), "/client/data.dat");
  // Backslash and slash both separate folders, whatever the platform; only the last name is
  // replaced by data.dat.
  EXPECT_EQ(StateFilePath(root, u"bin\\game.exe"), "/client/bin/data.dat");
  EXPECT_EQ(StateFilePath(root, u"bin/x64/game"), "/client/bin/x64/data.dat");
}

double Read(const TempFolder& folder, const std::filesystem::path& stateFile) {
  return ReadStoredTimestamp(platform::RootFolder::Open(folder.path()), stateFile);
}

TEST(StateFile, ReadsEightBytesWithMissingHighBytesZero) {
  TempFolder folder;
  EXPECT_EQ(Read(folder, "data.dat"), 0.0);      // absent
  EXPECT_EQ(Read(folder, "bin/data.dat"), 0.0);  // its folder absent

  folder.Write("data.dat", DoubleBytes(1.5));
  EXPECT_EQ(Read(folder, "data.dat"), 1.5);

  // The bytes 01 02 03 are read as 01 02 03 00 00 00 00 00. On a little-endian machine that is a
  // tiny number but not 0, so a reader that took a short file for an absent one would fail here.
  folder.Write("data.dat", std::string("\x01\x02\x03", 3));
  double expected = 0;
  const std::string low = std::string("\x01\x02\x03", 3) + std::string(5, '\0');
  std::memcpy(&expected, low.data(), 8);
  EXPECT_EQ(Read(folder, "data.dat"), expected);
}

// Nothing but a file below the root is read: a link out of the root raises,
// as a file that cannot be opened does.
TEST(StateFile, AStateFileBehindALinkOutOfTheRootIsNotReadAndRaises) {
  TempFolder folder;
  TempFolder outside;
  outside.Write("data.dat", DoubleBytes(7.0));
  MakeSymlink(outside.path(), folder / "bin");

  EXPECT_THROW(Read(folder, "bin/data.dat"), platform::Exception);
}

TEST(StateFile, WriteReplacesTheFileWholeAndLeavesNothingBeside) {
  TempFolder folder;
  // Longer than the eight bytes written next, so overwriting without cutting the file would leave
  // a tail.
  folder.Write("data.dat", "longer than eight bytes");

  WriteStoredTimestamp(platform::RootFolder::Open(folder.path()), "data.dat", 42.25);

  EXPECT_EQ(ReadFileBytes(folder / "data.dat"), DoubleBytes(42.25));
  // One entry is data.dat itself; a temporary file left behind would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(StateFile, UnwritableFolderRaises) {
  TempFolder folder;
  // Writing does not create the missing folder, whereas reading from a missing folder gives 0.
  EXPECT_THROW(
      WriteStoredTimestamp(platform::RootFolder::Open(folder.path()), "missing/data.dat", 1.0),
      platform::Exception);
}

TEST(StateFile, AStateFileThatLinksOutOfTheRootIsNotWrittenThrough) {
  TempFolder folder;
  TempFolder outside;
  const std::string before = outside.Write("data.dat", "elsewhere").string();
  MakeSymlink(outside.path(), folder / "bin");

  EXPECT_THROW(WriteStoredTimestamp(platform::RootFolder::Open(folder.path()), "bin/data.dat", 1.0),
               platform::Exception);
  // The file behind the link exists, so a write that followed the link would have changed this
  // content.
  EXPECT_EQ(ReadFileBytes(before), "elsewhere");
}

}  // namespace
