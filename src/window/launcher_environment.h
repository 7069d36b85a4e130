#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/resources.h"

// What the launcher form takes from the process and the desktop: its
// resources and file, and the operations that leave the program (ending the
// process, opening a web page, starting the game). Tests put recorders here.
struct LauncherEnvironment {
  const platform::ResourceArchive* resources = nullptr;
  std::filesystem::path launcherPath;
  std::function<void(int exitCode)> endProcess;
  std::function<void(const std::u16string& address)> openAddress;
  // Returns 0 when the game started, otherwise the system error code.
  std::function<int(const std::filesystem::path& launcherFolder, const std::u16string& gamePath)>
      startGame;

  std::filesystem::path LauncherFolder() const { return launcherPath.parent_path(); }

  // The running launcher's own, with the toolkit's way of opening a web
  // page in the user's browser.
  static LauncherEnvironment OfThisProcess(
      std::function<void(const std::u16string& address)> openAddress);
};
