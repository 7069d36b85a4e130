#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QUrl>

#include "platform/resources.h"
#include "support/temp_folder.h"
#include "window/main_form.h"
#include "window/settings_resource.h"
#include "window/settings_texts.h"

// The two launcher windows of one start, made in-process from this test
// program's own resources (strings, image pack, fonts, pictures, links) plus
// the given settings, in a client folder of their own. Ending the process,
// opening addresses and starting the game are recorded.
class LauncherForms {
 public:
  explicit LauncherForms(const SettingsTexts& settings) : LauncherForms(WithSettings(settings)) {}
  explicit LauncherForms(platform::ResourceArchive resources) : resources_(std::move(resources)) {}

  ~LauncherForms() {
    WaitForWorker();
    interactive_.reset();
    background_.reset();
  }

  static platform::ResourceArchive WithSettings(const SettingsTexts& settings) {
    platform::ResourceArchive resources = platform::ResourceArchive::Own();
    resources.Put(
        {platform::ResourceType::RcData, kSettingsResourceId, ComposeSettingsResource(settings)});
    return resources;
  }

  // Makes both forms, runs their creation handlers and shows them, as the
  // launcher's start does.
  void Start() {
    StartBackground();
    StartInteractive();
  }
  void StartBackground() {
    background_ = std::make_unique<TMainForm>(Environment());
    background_->FormCreate();
    background_->show();
  }
  void StartInteractive() {
    interactive_ = std::make_unique<TMainForm>(Environment());
    interactive_->FormCreate();
    interactive_->show();
  }

  // Serves the main thread until the current worker has ended.
  void WaitForWorker() {
    if (!interactive_) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (interactive_->WorkerRunning() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
  }

  TMainForm& background() { return *background_; }
  TMainForm& interactive() { return *interactive_; }
  MainFormControls& controls() { return interactive_->Controls(); }
  const std::filesystem::path& clientRoot() const { return client_.path(); }

  std::vector<int> exitCodes;
  std::vector<QUrl> openedAddresses;
  std::vector<std::pair<std::filesystem::path, std::u16string>> startedGames;
  // Starts the recorded games when set (the real StartGame, for instance);
  // otherwise every start counts as started.
  std::function<int(const std::filesystem::path&, const std::u16string&)> gameStarter;

 private:
  LauncherEnvironment Environment() {
    LauncherEnvironment environment;
    environment.resources = &resources_;
    environment.launcherPath = client_ / "launcher";
    environment.endProcess = [this](int code) { exitCodes.push_back(code); };
    environment.openAddress = [this](const QUrl& address) { openedAddresses.push_back(address); };
    environment.startGame = [this](const std::filesystem::path& folder,
                                   const std::u16string& gamePath) {
      startedGames.emplace_back(folder, gamePath);
      return gameStarter ? gameStarter(folder, gamePath) : 0;
    };
    return environment;
  }

  platform::ResourceArchive resources_;
  TempFolder client_;
  std::unique_ptr<TMainForm> background_;
  std::unique_ptr<TMainForm> interactive_;
};
