#include "window/game_start.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/process.h"

std::filesystem::path GameFile(const std::filesystem::path& launcherFolder,
                               const std::u16string& gamePath) {
  return platform::ResolveClientPath(launcherFolder, gamePath);
}

int StartGame(const std::filesystem::path& launcherFolder, const std::u16string& gamePath) {
  const std::filesystem::path game = GameFile(launcherFolder, gamePath);
  std::error_code ignored;
  if (std::filesystem::is_directory(game, ignored)) return EISDIR;
  if (::access(game.c_str(), X_OK) != 0) {
    if (const int error = platform::MakeExecutable(game)) return error;
  }
  return platform::StartProgram({game.string()}, launcherFolder);
}

std::u16string GameStartFailureText(const std::filesystem::path& game, int error) {
  return u"The game could not be started:\n" + platform::Utf8ToUtf16(game.string()) + u"\n\n" +
         platform::Utf8ToUtf16(std::generic_category().message(error));
}
