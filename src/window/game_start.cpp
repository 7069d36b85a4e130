/*
 * Resolves the game's path, prepares and starts the program, and words the failure. StartGame
 * stops at the first step that reports an error and returns that code, which GameStartFailureText
 * can turn into text.
 */
#include "window/game_start.h"

#include <cerrno>
#include <system_error>

#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/root_folder.h"
#include "platform/utf8_path.h"

std::filesystem::path GameFile(const std::filesystem::path& launcherFolder,
                               const std::u16string& gamePath) {
  return platform::ResolveClientPath(launcherFolder, gamePath);
}

int StartGame(const std::filesystem::path& launcherFolder, const std::u16string& gamePath) {
  const std::filesystem::path game = GameFile(launcherFolder, gamePath);
  std::error_code ignored;
  // Folders are turned away before MakeRunnable can touch their permissions. The error_code
  // overload does not throw; a path that cannot be examined counts as no folder and goes on to the
  // next step.
  if (std::filesystem::is_directory(game, ignored)) return EISDIR;
  if (const int error = platform::MakeRunnable(game)) return error;
  return platform::StartProgram({platform::PathToUtf8(game)}, launcherFolder);
}

std::u16string GameStartFailureText(const std::filesystem::path& game, int error) {
  return u"The game could not be started:\n" +
         platform::Utf8ToUtf16(platform::PathToUtf8(std::filesystem::path(game).make_preferred())) +
         u"\n\n" + platform::SystemErrorText(error);
}
