#include "window/launcher_environment.h"

#include <QDesktopServices>

#include "platform/process.h"
#include "window/game_start.h"

LauncherEnvironment LauncherEnvironment::OfThisProcess() {
  LauncherEnvironment environment;
  environment.resources = &platform::ResourceArchive::Own();
  environment.launcherPath = platform::ExecutablePath();
  environment.endProcess = [](int exitCode) { platform::ExitProcess(exitCode); };
  environment.openAddress = [](const QUrl& address) { QDesktopServices::openUrl(address); };
  environment.startGame = StartGame;
  return environment;
}
