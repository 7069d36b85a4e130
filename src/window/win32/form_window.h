#pragma once

#include <windows.h>

#include "window/main_form.h"

class Win32Launcher;

// One of the launcher's two windows on Win32, frameless: what both have in
// common. A press is what the form's hit test makes of it (a drag of the
// window, a press on a control, or nothing); a move has the other window
// follow; closing either closes the background window, the application's
// main window, which ends the message loop. Main thread only.
class FormWindow {
 public:
  virtual ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  // Takes what the form's creation handler made: size, picture, shape and
  // controls.
  virtual void ShowForm() = 0;

  // Null once the window is gone (its owner closed, say).
  HWND Handle() const { return window_; }
  TMainForm& Form() const { return form_; }

 protected:
  FormWindow(TMainForm& form, Win32Launcher& launcher) : form_(form), launcher_(launcher) {}

  // Creates the window, hidden, at the form's size.
  void Create(DWORD extendedStyle, HWND owner);
  // A message of the window; what it does not take goes to Default.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
  // The form's size given to the window, its place kept.
  void FitToForm();

  TMainForm& form_;
  Win32Launcher& launcher_;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
};
