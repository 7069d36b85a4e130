// bare-window.exe: one plain 1000 x 720 Win32 window, measured like the
// Windows launcher (footprint.h), so that bench/launcher-start/run can set
// the launcher's figures beside what any window costs under Wine.
#include <windows.h>

#include "footprint.h"

namespace {

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSEXW description{};
  description.cbSize = sizeof(description);
  description.lpfnWndProc = WindowProcedure;
  description.hInstance = instance;
  description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  description.lpszClassName = L"BareWindow";
  if (!RegisterClassExW(&description)) return 1;

  // 1000 x 720 inside the frame, centred on the work area.
  RECT frame{0, 0, 1000, 720};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT workArea{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  const HWND window =
      CreateWindowExW(0, description.lpszClassName, L"bare-window", WS_OVERLAPPEDWINDOW,
                      workArea.left + (workArea.right - workArea.left - width) / 2,
                      workArea.top + (workArea.bottom - workArea.top - height) / 2, width, height,
                      nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOW);
  return MeasureFootprint({window}, [] { return false; });
}
