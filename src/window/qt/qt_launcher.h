#pragma once

#include <memory>

#include "window/form_toolkit.h"
#include "window/launcher_environment.h"
#include "window/main_form.h"
#include "window/qt/form_window.h"
#include "window/qt/qt_window_thread.h"

// The launcher on Qt: the two forms and their windows, and what the forms
// ask of the toolkit. Main thread only; a QApplication must exist.
class QtLauncher final : public FormToolkit {
 public:
  explicit QtLauncher(LauncherEnvironment environment);
  ~QtLauncher() override;

  // Makes both forms, runs their creation handlers and shows the windows
  // (centred on the screen when `centre`), as the launcher's start does. A
  // creation handler that raises is reported; its window stays as far as it
  // got.
  void Start(bool centre = true);
  void StartBackground(bool centre = true);
  void StartInteractive(bool centre = true);
  // Start in two steps: the forms and their windows, then showing them.
  void Create();
  void ShowWindows(bool centre = true);

  TMainForm& Background() const { return *background_; }
  TMainForm& Interactive() const { return *interactive_; }
  FormWindow& BackgroundWindow() const { return *backgroundWindow_; }
  FormWindow& InteractiveWindow() const { return *interactiveWindow_; }
  bool HasInteractive() const { return interactive_ != nullptr; }

  // Shows both windows, the interactive one above its owner, and activates
  // it.
  void BringToFront();
  // Has the other window follow `moved` to the same top-left corner when
  // its form says so.
  void Follow(const FormWindow& moved);

 private:
  // A form, its window and its creation handler, not yet shown.
  void MakeBackground();
  void MakeInteractive();

  WindowThread& MainThread() override { return *windowThread_; }
  void Quit() override;
  void MinimizeWindows() override;
  void CloseMainWindow() override;
  bool RegisterFont(std::string_view fontFile) override;
  std::unique_ptr<TaskbarProgress> CreateTaskbar(const std::u16string& entryName) override;
  bool WindowsDisabled() const override;

  LauncherEnvironment environment_;
  std::unique_ptr<QObject> mainThreadContext_;
  std::unique_ptr<QtWindowThread> windowThread_;
  std::unique_ptr<TMainForm> background_;
  std::unique_ptr<FormWindow> backgroundWindow_;
  std::unique_ptr<TMainForm> interactive_;
  std::unique_ptr<FormWindow> interactiveWindow_;
};
