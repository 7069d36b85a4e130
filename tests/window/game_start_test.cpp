/*
 * Tests how the game is started and how a failure is reported. The first two tests call StartGame
 * directly and check its result, 0 or an errno value, and its effect on the files. The last goes
 * through the launcher's forms, from a failed update to the click on Play and the message it
 * brings.
 */
#include "window/game_start.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "support/message_recorder.h"
#include "support/temp_folder.h"
#include "window/launcher_forms.h"

namespace {

bool WaitForFile(const std::filesystem::path& file) {
  // The started script runs as a process of its own, so its file may appear late. The wait is at
  // most 500 times 10 ms, about 5 seconds.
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
  // The script writes to its current folder, so the place of the file shows that the game runs in
  // the launcher's folder and not in "my game".
  const std::filesystem::path game =
      folder.Write(gameFile, "#!/bin/sh\necho started > \"$PWD/game-started.txt\"\n");
  // The file starts with mode 0640. The test expects an execute right wherever there is a read
  // right, which makes it 0750.
  std::filesystem::permissions(game, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);

  // The game path is given with a backslash, while the file lies under a folder of the Linux kind.
  EXPECT_EQ(StartGame(folder.path(), u"my game\\start $(touch pwned) 'x'.sh"), 0);

  ASSERT_TRUE(WaitForFile(folder / "game-started.txt"));
  EXPECT_EQ(ReadFileBytes(folder / "game-started.txt"), "started\n");
  // Had a shell expanded the path, the touch command in it would have left this file, in the
  // launcher's folder or beside the game.
  EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(folder / "my game/pwned"));
  struct stat info {};
  ASSERT_EQ(::stat(game.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  EXPECT_TRUE(info.st_mode & S_IXGRP);
  EXPECT_FALSE(info.st_mode & S_IXOTH);  // no read right, so no execute right either
}

TEST(GameStart, AGameThatCannotStartGivesTheReason) {
  TempFolder folder;
  folder.Write("game/folder/inside.txt", "");
  // No read right: it cannot be made executable, and so not run, by anyone.
  const std::filesystem::path writeOnly = folder.Write("game/write-only", "#!/bin/sh\n");
  std::filesystem::permissions(writeOnly, std::filesystem::perms::owner_write);
  // Without a "#!" line the system refuses the file with ENOEXEC. A start that fell back to a
  // shell would run the text as a script and hide that error.
  folder.Write("game/no-program", "just some text, no program at all\n");
  const struct {
    const char16_t* gamePath;
    int error;
  } cases[] = {
      {u"game\\missing", ENOENT},
      {u"game\\folder", EISDIR},
      {u"game\\write-only", EACCES},
      {u"game\\no-program", ENOEXEC},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StartGame(folder.path(), c.gamePath), c.error) << platform::Utf16ToUtf8(c.gamePath);
  }
}

// Play after an update that could not even fetch the list, in an empty
// folder: nothing looks complete, and Play says why the game does not start.
TEST(GameStart, PlayWithoutAGameSaysWhyAndKeepsTheLauncherOpen) {
  MessageRecorder messages;
  LauncherForms forms(SettingsTexts{
      .baseAddress = u"http://127.0.0.1:9/", .iconSwitch = u"1", .gamePath = u"game\\start"});
  // The forms get the real StartGame, so the click below looks for a real file and fails with the
  // system's own error.
  forms.gameStarter = StartGame;
  forms.Start();
  // The controls are read only after the worker has ended, when their state no longer changes.
  forms.WaitForWorker();
  MainFormControls& c = forms.controls();
  EXPECT_EQ(c.lblStatus->Caption(), u"Could not update files");
  EXPECT_LT(c.total_progress->Position(), c.total_progress->Max());
  EXPECT_LT(c.file_progress->Position(), c.file_progress->Max());
  ASSERT_TRUE(c.StartBtn->Enabled());

  // The failed update may have shown messages of its own, so the test counts from here: the click
  // must add exactly one.
  const std::size_t before = messages.Messages().size();
  forms.interactive().StartBtnClick();
  const std::vector<MessageRecorder::Message> shown = messages.Messages();
  ASSERT_EQ(shown.size(), before + 1);
  const std::string game = (forms.clientRoot() / "game" / "start").string();
  // The caption is the error number as text, and the message ends with the system's words for that
  // number.
  EXPECT_EQ(shown.back().caption, std::to_string(ENOENT));
  EXPECT_EQ(shown.back().text,
            "The game could not be started:\n" + game + "\n\nNo such file or directory");
  EXPECT_EQ(shown.back().icon, platform::MessageIcon::Error);
  EXPECT_TRUE(forms.backgroundWindow().isVisible());
  EXPECT_TRUE(forms.interactiveWindow().isVisible());
  // No exit code was recorded and both windows are still visible, so the user can read the message
  // and try again.
  EXPECT_TRUE(forms.exitCodes.empty());
}

}  // namespace
