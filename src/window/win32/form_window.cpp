/*
 * Creates the frameless windows and routes their messages. Create registers the class once and
 * passes the object itself to the system; WindowProcedure ties handle and object together at
 * WM_NCCREATE, hands messages to the virtual OnMessage, and unties them at WM_NCDESTROY. Before
 * and after that tie, messages get the system's default handling. Hit tests, moves and closing are
 * answered here through the form and the launcher.
 */
#include "window/win32/form_window.h"

#include <windowsx.h>

#include <exception>
#include <string>

#include "platform/code_page.h"
#include "platform/exception.h"
#include "window/form_description.h"
#include "window/win32/last_error.h"
#include "window/win32/win32_launcher.h"

namespace {

constexpr wchar_t kWindowClass[] = L"TarnwickForm";

void RegisterWindowClass(WNDPROC procedure) {
  // The initialiser of the static runs once, so a second window finds the class registered; if it
  // throws, the next call tries again.
  static const bool registered = [procedure] {
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = procedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&description)) ThrowLastError("RegisterClassExW");
    return true;
  }();
  (void)registered;
}

LRESULT HitTestResult(TMainForm::HitTest hit) {
  switch (hit) {
    case TMainForm::HitTest::Caption:
      return HTCAPTION;
    case TMainForm::HitTest::Client:
      return HTCLIENT;
    case TMainForm::HitTest::Nowhere:
      break;
  }
  return HTNOWHERE;
}

}  // namespace

FormWindow::~FormWindow() {
  if (window_) {
    // Untied first: DestroyWindow sends messages, and by now the derived part of the object is
    // gone, so they must not reach OnMessage.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void FormWindow::Create(DWORD extendedStyle, HWND owner) {
  RegisterWindowClass(&WindowProcedure);
  const std::u16string title =
      platform::Utf8ToUtf16(std::string(kMainForm.caption.begin(), kMainForm.caption.end()));
  // WS_POPUP: no frame, no caption; WS_MINIMIZEBOX lets the taskbar button
  // minimise and restore the window.
  CreateWindowExW(extendedStyle, kWindowClass, reinterpret_cast<const wchar_t*>(title.c_str()),
                  WS_POPUP | WS_MINIMIZEBOX, 0, 0, form_.Width(), form_.Height(), owner, nullptr,
                  GetModuleHandleW(nullptr), this);
  // The member was set during the call, at WM_NCCREATE, and is cleared at WM_NCDESTROY if creation
  // fails later, so it tells whether a window exists.
  if (!window_) ThrowLastError("CreateWindowExW");
}

void FormWindow::FitToForm() {
  SetWindowPos(window_, nullptr, 0, 0, form_.Width(), form_.Height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT FormWindow::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT FormWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: {
      // Signed extraction matters: screen coordinates are negative on a monitor left of or above
      // the primary one.
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(window_, &at);
      return HitTestResult(form_.WMNCHitTest(at.x, at.y));
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!(position->flags & SWP_NOMOVE)) launcher_.Follow(*this);
      // Default handling is skipped, so the system sends no WM_SIZE or WM_MOVE after this.
      return 0;
    }
    case WM_ERASEBKGND:
      // Nonzero reports the background as erased, so nothing is filled in before the window's own
      // picture.
      return 1;
    case WM_CLOSE:
      launcher_.CloseMainWindow();
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

LRESULT CALLBACK FormWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->window_ = nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // Nothing may leave a window procedure by an exception: it is shown as
  // every other error is.
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (const std::exception& error) {
    platform::ShowException(error);
  }
  // Reached only after an exception was shown; the message still gets default handling.
  return DefWindowProcW(window, message, wParam, lParam);
}
