#pragma once

#include "window/win32/form_window.h"

// The background window: a layered window that shows the form's picture with
// its per-pixel alpha (presses on its fully transparent pixels reach what lies
// behind) and carries the launcher's taskbar button. Its end ends the
// message loop.
class BackgroundWindow final : public FormWindow {
 public:
  BackgroundWindow(TMainForm& form, Win32Launcher& launcher);

  void ShowForm() override;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
