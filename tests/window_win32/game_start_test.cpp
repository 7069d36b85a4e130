#include "window/game_start.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/code_page.h"
#include "platform/utf8_path.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

// Looks up to 500 times, 10 ms apart, so for about five seconds, because another process writes
// the file. The last look catches one that appears during the final sleep.
bool WaitForFile(const std::filesystem::path& file) {
  for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::filesystem::exists(file);
}

TEST(GameStart, RunsTheGameDirectlyInTheLauncherFolder) {
  TempFolder folder;
  // Spaces, shell characters and a letter outside the ANSI code page in the
  // path are plain characters: no shell reads the path.
  const std::string gameFile = "my g\xc3\xa4me \xce\xa9/start & copy nul pwned & x.exe";
  std::filesystem::create_directories((folder / gameFile).parent_path());
  std::filesystem::copy_file(BuiltProgram("game-stand-in"), folder / gameFile);

  EXPECT_EQ(
      StartGame(folder.path(),
                platform::Utf8ToUtf16("my g\xc3\xa4me \xce\xa9\\start & copy nul pwned & x.exe")),
      0);

  ASSERT_TRUE(WaitForFile(folder / "game-started.txt")) << "started in the launcher's folder";
  EXPECT_EQ(ReadFileBytes(folder / "game-started.txt"), "started");
  // A shell would split the name at "&" and run "copy nul pwned", so the file is looked for in
  // both folders.
  EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(folder / "my g\xc3\xa4me \xce\xa9/pwned"));
}

TEST(GameStart, AGameThatCannotStartGivesTheReason) {
  TempFolder folder;
  // Writing the inner file makes folder.exe a folder, which gives the EISDIR case.
  folder.Write("game/folder.exe/inside.txt", "");
  folder.Write("game/no-program.exe", "just some text, no program at all\r\n");
  const struct {
    const char16_t* gamePath;
    int error;
    const char* reason;
  } cases[] = {
      {u"game\\missing.exe", ENOENT, "No such file or directory"},
      {u"game\\folder.exe", EISDIR, "Is a directory"},
      {u"game\\no-program.exe", ENOEXEC, "Exec format error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.gamePath));
    EXPECT_EQ(StartGame(folder.path(), c.gamePath), c.error);
    // The box names the path with the system's separators.
    const std::filesystem::path game = GameFile(folder.path(), c.gamePath);
    // substr(5) drops "game\", so "game\missing.exe" leaves "missing.exe" to follow the folder.
    EXPECT_EQ(platform::Utf16ToUtf8(GameStartFailureText(game, c.error)),
              "The game could not be started:\n" + platform::PathToUtf8(folder.path() / "game") +
                  "\\" + platform::Utf16ToUtf8(c.gamePath).substr(5) + "\n\n" + c.reason);
  }
}

}  // namespace
