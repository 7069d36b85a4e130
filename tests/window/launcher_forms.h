#pragma once

#include <chrono>
#include <memory>
#include <utility>

#include <QCoreApplication>

#include "window/main_form.h"
#include "window/qt/form_window.h"
#include "window/qt/qt_launcher.h"
#include "window/recorded_environment.h"

// The two launcher windows of one start on Qt, made in-process as the
// launcher's start makes them, in a recorded environment.
class LauncherForms : public RecordedEnvironment {
 public:
  explicit LauncherForms(const SettingsTexts& settings) : LauncherForms(WithSettings(settings)) {}
  explicit LauncherForms(platform::ResourceArchive resources)
      : RecordedEnvironment(std::move(resources)),
        launcher_(std::make_unique<QtLauncher>(Environment())) {}

  ~LauncherForms() {
    WaitForWorker();
    launcher_.reset();
  }

  // Makes both forms, runs their creation handlers and shows them, as the
  // launcher's start does.
  void Start() { launcher_->Start(); }
  void StartBackground() { launcher_->StartBackground(); }
  void StartInteractive() { launcher_->StartInteractive(); }

  // Serves the main thread until the current worker has ended.
  void WaitForWorker() {
    if (!launcher_->HasInteractive()) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (interactive().WorkerRunning() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
  }

  QtLauncher& launcher() { return *launcher_; }
  TMainForm& background() { return launcher_->Background(); }
  TMainForm& interactive() { return launcher_->Interactive(); }
  FormWindow& backgroundWindow() { return launcher_->BackgroundWindow(); }
  FormWindow& interactiveWindow() { return launcher_->InteractiveWindow(); }
  MainFormControls& controls() { return interactive().Controls(); }
  // The widget that shows a control of the interactive window.
  template <typename Widget = QWidget>
  Widget& WidgetOf(const skin::Control& control) {
    return dynamic_cast<Widget&>(*interactiveWindow().WidgetOf(control));
  }

 private:
  std::unique_ptr<QtLauncher> launcher_;
};
