#pragma once

#include <memory>

#include "window/form_toolkit.h"
#include "window/launcher_environment.h"
#include "window/main_form.h"
#include "window/win32/background_window.h"
#include "window/win32/interactive_window.h"
#include "window/win32/win32_window_thread.h"

// The launcher on Win32: the two forms and their windows, and what the forms
// ask of the toolkit. Made, used and destroyed on the thread that runs the
// message loop.
class Win32Launcher final : public FormToolkit {
 public:
  explicit Win32Launcher(LauncherEnvironment environment);
  ~Win32Launcher() override;

  // Makes both forms, runs their creation handlers and shows the windows
  // (centred on the work area when `centre`), as the launcher's start does.
  // A creation handler that raises is reported; its window stays as far as
  // it got.
  void Start(bool centre = true);
  void StartBackground(bool centre = true);
  void StartInteractive(bool centre = true);

  TMainForm& Background() const { return *background_; }
  TMainForm& Interactive() const { return *interactive_; }
  BackgroundWindow& BackgroundFormWindow() const { return *backgroundWindow_; }
  InteractiveWindow& InteractiveFormWindow() const { return *interactiveWindow_; }
  bool HasInteractive() const { return interactive_ != nullptr; }

  // Restores the windows when minimised and activates the interactive one,
  // which stays above its owner.
  void BringToFront();
  // Has the other window follow `moved` to the same top-left corner when
  // its form says so.
  void Follow(const FormWindow& moved);
  // Closes the background window, which closes the interactive one with it
  // and ends the message loop.
  void CloseMainWindow() override;

 private:
  WindowThread& MainThread() override { return *windowThread_; }
  void Quit() override;
  void MinimizeWindows() override;
  bool RegisterFont(std::string_view fontFile) override;
  std::unique_ptr<TaskbarProgress> CreateTaskbar(const std::u16string& entryName) override;
  bool WindowsDisabled() const override;

  LauncherEnvironment environment_;
  std::unique_ptr<Win32WindowThread> windowThread_;
  std::unique_ptr<TMainForm> background_;
  std::unique_ptr<BackgroundWindow> backgroundWindow_;
  std::unique_ptr<TMainForm> interactive_;
  std::unique_ptr<InteractiveWindow> interactiveWindow_;
};
