#include "window/game_start.h"

#include <unistd.h>

#include "platform/client_path.h"
#include "platform/file.h"
#include "platform/process.h"

void StartGame(const std::filesystem::path& launcherFolder, const std::u16string& gamePath) {
  const std::filesystem::path game = platform::ResolveClientPath(launcherFolder, gamePath);
  if (::access(game.c_str(), X_OK) != 0) platform::MakeExecutable(game);
  platform::StartDetached({game.string()}, launcherFolder);
}
