/*
 * Builds the environment that acts on the real process, with only the web page opener supplied by
 * the caller.
 */
#include "window/launcher_environment.h"

#include "platform/process.h"
#include "window/game_start.h"

LauncherEnvironment LauncherEnvironment::OfThisProcess(
    std::function<void(const std::u16string& address)> openAddress) {
  LauncherEnvironment environment;
  // A borrowed pointer: copies of the environment share the one archive.
  environment.resources = &platform::ResourceArchive::Own();
  environment.launcherPath = platform::ExecutablePath();
  environment.endProcess = [](int exitCode) { platform::ExitProcess(exitCode); };
  environment.openAddress = std::move(openAddress);
  environment.startGame = StartGame;
  return environment;
}
