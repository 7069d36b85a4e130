/*
 * Creates the layered background window and hands the system the form's picture as one finished
 * bitmap, so the window has no painting code of its own.
 */
#include "window/win32/background_window.h"

#include "window/win32/dib_section.h"
#include "window/win32/last_error.h"

BackgroundWindow::BackgroundWindow(TMainForm& form, Win32Launcher& launcher)
    : FormWindow(form, launcher) {
  Create(WS_EX_LAYERED | WS_EX_APPWINDOW, nullptr);
}

void BackgroundWindow::ShowForm() {
  FitToForm();
  const skin::RgbaImage& layer = form_.Layer();
  if (layer.Empty()) return;
  DibSection picture(layer.Width(), layer.Height());
  CopyPixels(layer, 0, 0, picture.Bounds(), picture);
  SIZE size{layer.Width(), layer.Height()};
  POINT origin{0, 0};
  // Constant alpha 255 leaves the per-pixel alpha alone to decide; AC_SRC_ALPHA expects colours
  // already premultiplied.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // The null position argument keeps the window where it is.
  if (!UpdateLayeredWindow(Handle(), nullptr, nullptr, &size, picture.Dc(), &origin, 0, &blend,
                           ULW_ALPHA)) {
    ThrowLastError("UpdateLayeredWindow");
  }
}

LRESULT BackgroundWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return FormWindow::OnMessage(message, wParam, lParam);
}
