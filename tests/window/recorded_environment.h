#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/resources.h"
#include "support/temp_folder.h"
#include "window/launcher_environment.h"
#include "window/settings_resource.h"
#include "window/settings_texts.h"

// What a launcher form of a test takes from the process: this test program's
// own resources (strings, image pack, fonts, pictures, links) plus the given
// settings, and a client folder of its own. Ending the process, opening
// addresses and starting the game are recorded.
class RecordedEnvironment {
 public:
  explicit RecordedEnvironment(platform::ResourceArchive resources)
      : resources_(std::move(resources)) {}
  RecordedEnvironment(const RecordedEnvironment&) = delete;
  RecordedEnvironment& operator=(const RecordedEnvironment&) = delete;

  static platform::ResourceArchive WithSettings(const SettingsTexts& settings) {
    platform::ResourceArchive resources = platform::ResourceArchive::Own();
    resources.Put(
        {platform::ResourceType::RcData, kSettingsResourceId, ComposeSettingsResource(settings)});
    return resources;
  }

  LauncherEnvironment Environment() {
    LauncherEnvironment environment;
    environment.resources = &resources_;
    environment.launcherPath = client_ / "launcher";
    environment.endProcess = [this](int code) { exitCodes.push_back(code); };
    environment.openAddress = [this](const std::u16string& address) {
      openedAddresses.push_back(address);
    };
    environment.startGame = [this](const std::filesystem::path& folder,
                                   const std::u16string& gamePath) {
      startedGames.emplace_back(folder, gamePath);
      return gameStarter ? gameStarter(folder, gamePath) : 0;
    };
    return environment;
  }

  const std::filesystem::path& clientRoot() const { return client_.path(); }

  std::vector<int> exitCodes;
  std::vector<std::u16string> openedAddresses;
  std::vector<std::pair<std::filesystem::path, std::u16string>> startedGames;
  // Starts the recorded games when set (the real StartGame, for instance);
  // otherwise every start counts as started.
  std::function<int(const std::filesystem::path&, const std::u16string&)> gameStarter;

 private:
  platform::ResourceArchive resources_;
  TempFolder client_;
};
