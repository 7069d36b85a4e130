#include "window/game_start.h"

#include <chrono>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

bool WaitForFile(const std::filesystem::path& file) {
  for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::filesystem::exists(file);
}

TEST(GameStart, RunsTheGameDirectlyInTheLauncherFolderAndMakesItExecutableFirst) {
  TempFolder folder;
  // Spaces, quotes and a command substitution in the path are plain
  // characters: no shell reads the path.
  const std::string gameFile = "my game/start $(touch pwned) 'x'.sh";
  const std::filesystem::path game =
      folder.Write(gameFile, "#!/bin/sh\necho started > \"$PWD/game-started.txt\"\n");
  std::filesystem::permissions(game, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);

  StartGame(folder.path(), u"my game\\start $(touch pwned) 'x'.sh");

  ASSERT_TRUE(WaitForFile(folder / "game-started.txt"));
  EXPECT_EQ(ReadFileBytes(folder / "game-started.txt"), "started\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(folder / "my game/pwned"));
  struct stat info {};
  ASSERT_EQ(::stat(game.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  EXPECT_TRUE(info.st_mode & S_IXGRP);
  EXPECT_FALSE(info.st_mode & S_IXOTH);  // no read right, so no execute right either
}

}  // namespace
