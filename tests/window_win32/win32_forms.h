#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/message_recorder.h"
#include "window/recorded_environment.h"
#include "window/win32/win32_launcher.h"
#include "window_win32/pumped_messages.h"

// The two launcher windows of one start on Win32, made in this process as
// launcher.exe makes them (Win32Launcher), in a recorded environment: real
// windows on the run's virtual X server, served by this thread's messages.
class Win32Forms : public RecordedEnvironment {
 public:
  explicit Win32Forms(const SettingsTexts& settings)
      : RecordedEnvironment(WithSettings(settings)),
        launcher_(std::make_unique<Win32Launcher>(Environment())) {}

  ~Win32Forms() {
    WaitForWorker();
    launcher_.reset();
  }

  // Makes both forms, runs their creation handlers and shows the windows
  // centred, then serves them until the worker has ended and everything is
  // painted. The tests' servers are in step with nothing to report: no box
  // may have come up on the way.
  void Start() {
    launcher_->Start();
    WaitForWorker();
    PumpUntil([this] { return !HasPaintPending(); });
    EXPECT_EQ(startUpMessages_.Lines(), std::vector<std::string>{});
  }

  // Serves the windows until the current worker has ended and its last
  // tasks have run.
  void WaitForWorker() {
    if (!launcher_ || !launcher_->HasInteractive()) return;
    PumpUntil([this] { return !interactive().WorkerRunning(); });
    PumpUntil([] {
      MSG message;
      return !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    });
  }

  Win32Launcher& launcher() { return *launcher_; }
  TMainForm& background() { return launcher_->Background(); }
  TMainForm& interactive() { return launcher_->Interactive(); }
  MainFormControls& controls() { return interactive().Controls(); }
  HWND BackgroundWindow() const { return launcher_->BackgroundFormWindow().Handle(); }
  HWND InteractiveWindow() const { return launcher_->InteractiveFormWindow().Handle(); }

  // A point of a window on the screen, given in the window's own pixels.
  static POINT OnScreen(HWND window, int x, int y) {
    RECT place{};
    GetWindowRect(window, &place);
    return {place.left + x, place.top + y};
  }
  static POINT TopLeft(HWND window) { return OnScreen(window, 0, 0); }

  bool HasPaintPending() const {
    const HWND window = InteractiveWindow();
    return window && GetUpdateRect(window, nullptr, FALSE);
  }

 private:
  MessageRecorder startUpMessages_;
  std::unique_ptr<Win32Launcher> launcher_;
};
