#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/binding/window_thread.h"
#include "window/taskbar_progress.h"

// What the launcher's behaviour (TMainForm) asks of the toolkit that shows
// its two windows: Qt on Linux, Win32 on Windows. Everything else the form
// does, it does itself, on its own controls.
class FormToolkit {
 public:
  virtual ~FormToolkit() = default;

  // The main thread, as the engine's threads reach it.
  virtual WindowThread& MainThread() = 0;
  // Queues the end of the message loop; the caller goes on.
  virtual void Quit() = 0;
  // Minimises both windows.
  virtual void MinimizeWindows() = 0;
  // Closes the background window, the application's main window, which ends
  // the application.
  virtual void CloseMainWindow() = 0;
  // Registers a font file's bytes for the labels; false when refused.
  virtual bool RegisterFont(std::string_view fontFile) = 0;
  // The taskbar progress of the background window, or null when there is
  // none; entryName names the launcher's shortcut.
  virtual std::unique_ptr<TaskbarProgress> CreateTaskbar(const std::u16string& entryName) = 0;
  // A modal box is up or the windows are disabled: presses on them do
  // nothing meanwhile.
  virtual bool WindowsDisabled() const = 0;
};
