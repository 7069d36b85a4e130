/*
 * Runs the built update-cli against a folder published by make-manifest and checks its exit code,
 * its printed lines and the files it leaves behind. The fixture's folders carry the flow: game_ is
 * published into site_, a PhpServer serves site_, and Update fills player_ from that server. A
 * change in game_ reaches the player only after another Publish, so tests that edit the game
 * publish twice.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/php_server.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A game client published with make-manifest and served by the reference
// endpoint; update-cli brings a player's folder in step with it.
class UpdateCliSync : public ::testing::Test {
 protected:
  // The names cover a subfolder, a space, a non-ASCII letter and the top level, so path handling
  // is tested along with the contents.
  UpdateCliSync() {
    game_.Write("game/start-game", "#!/bin/sh\necho play\n");
    game_.Write("maps/first map.dat", std::string(200'000, 'm'));
    game_.Write("maps/über/tiles.bin", std::string(5'000, '\x01'));
    game_.Write("readme.txt", "welcome\n");
  }

  // May be called again after game_ changes. A failed ASSERT here returns from Publish only; the
  // calling test still goes on.
  void Publish() {
    const ProgramResult made =
        RunProgram({BuiltProgram("make-manifest"), "--cache", (cache_.path() / "site").string(),
                    game_.path().string(), site_.path().string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    InstallBatchEndpoint(site_.path());
  }

  ProgramResult Update(const std::string& baseAddress, bool full = false) {
    std::vector<std::string> argv = {BuiltProgram("update-cli"), "--dir", player_.path().string(),
                                     "--game-path", "game/start-game"};
    if (full) argv.push_back("--full");
    argv.push_back(baseAddress);
    return RunProgram(argv);
  }

  // Every published file is in the player's folder with the same bytes.
  void ExpectInStep() const {
    // Walks the published side, so files that only the player has, such as game/data.dat, do not
    // count as a difference.
    for (const auto& item : fs::recursive_directory_iterator(game_.path())) {
      if (!item.is_regular_file()) continue;
      const fs::path relative = fs::relative(item.path(), game_.path());
      EXPECT_EQ(ReadFileBytes(player_.path() / relative), ReadFileBytes(item.path())) << relative;
    }
  }

  TempFolder game_;
  TempFolder site_;
  TempFolder player_;
  TempFolder cache_;
};

TEST_F(UpdateCliSync, EmptyFolderIsBroughtInStepThenFoundCurrent) {
  Publish();
  PhpServer server(site_.path());

  const ProgramResult first = Update(server.BaseAddress());

  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // The first line takes 25 characters and the second 31, line breaks included, which makes 56.
  EXPECT_EQ(first.out.substr(0, 56), "Downloading updates list\nChecking files, please wait...\n");
  EXPECT_TRUE(first.out.ends_with("Download complete, You may start the game\n")) << first.out;
  ExpectInStep();
  EXPECT_EQ(fs::file_size(player_.path() / "game" / "data.dat"), 8u);

  const ProgramResult second = Update(server.BaseAddress());

  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.out,
            "Downloading updates list\nChecking files, please wait...\n"
            "All files are up to date, You may start the game\n");
}

TEST_F(UpdateCliSync, StaleFolderGetsOnlyWhatChanged) {
  Publish();
  {
    PhpServer server(site_.path());
    ASSERT_EQ(Update(server.BaseAddress()).exitCode, 0);
  }
  // The server publishes a new version of one file and a new file.
  game_.Write("readme.txt", "welcome to version 2\n");
  const fs::path readme = game_.path() / "readme.txt";
  // Moved on by an hour so that the time differs from the first publish even when both writes fall
  // within one clock tick.
  fs::last_write_time(readme, fs::last_write_time(readme) + std::chrono::hours(1));
  game_.Write("maps/new.dat", "new");
  Publish();
  PhpServer server(site_.path());
  player_.Write("maps/first map.dat", "damaged locally");  // only a full check notices

  const ProgramResult quick = Update(server.BaseAddress());

  EXPECT_EQ(quick.exitCode, 0) << quick.err;
  EXPECT_NE(quick.out.find("Downloading maps\\new.dat"), std::string::npos) << quick.out;
  // The damaged copy is 15 bytes long instead of 200,000, and still the quick run leaves it alone.
  EXPECT_EQ(quick.out.find("first map"), std::string::npos) << quick.out;
  EXPECT_EQ(ReadFileBytes(player_.path() / "readme.txt"), "welcome to version 2\n");

  const ProgramResult full = Update(server.BaseAddress(), true);

  EXPECT_EQ(full.exitCode, 0) << full.err;
  EXPECT_NE(full.out.find("Downloading maps\\first map.dat"), std::string::npos) << full.out;
  ExpectInStep();
}

TEST_F(UpdateCliSync, FileMissingOnTheServerFailsTheRunAndKeepsDataDat) {
  Publish();
  // Removed after Publish, so the manifest still lists readme.txt. Both compressed forms go,
  // because one left behind could still supply the file.
  fs::remove(site_.path() / "readme.txt.bz2");
  fs::remove(site_.path() / "readme.txt.zst");
  player_.Write("game/data.dat", std::string(8, '\0'));
  PhpServer server(site_.path());

  const ProgramResult run = Update(server.BaseAddress());

  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.out.ends_with("Could not update files\n")) << run.out;
  EXPECT_EQ(run.err,
            "Unable to download...: readme.txt\nPath is case-sensitive - try to correct it.\n");
  EXPECT_EQ(ReadFileBytes(player_.path() / "game" / "data.dat"), std::string(8, '\0'));
}

}  // namespace
