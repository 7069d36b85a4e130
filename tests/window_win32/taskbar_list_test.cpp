/*
 * Creates a hidden top-level window, builds a TaskbarList on its handle and expects each state and
 * value call to return true. The window is declared before the list, so it is destroyed after it
 * and the handle stays valid for as long as the list exists.
 */
#include "window/win32/taskbar_list.h"

#include <gtest/gtest.h>

namespace {

// A top-level window of the test's own, never shown, for the button.
class TopLevelWindow {
 public:
  TopLevelWindow() {
    // Registered once per process: a second registration under the same name would fail, so later
    // windows reuse the atom.
    static const ATOM windowClass = [] {
      WNDCLASSEXW description{};
      description.cbSize = sizeof description;
      description.lpfnWndProc = DefWindowProcW;
      description.hInstance = GetModuleHandleW(nullptr);
      description.lpszClassName = L"TaskbarListTestWindow";
      return RegisterClassExW(&description);
    }();
    window_ =
        CreateWindowExW(0, MAKEINTATOM(windowClass), L"Taskbar list test", WS_OVERLAPPEDWINDOW, 0,
                        0, 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~TopLevelWindow() { DestroyWindow(window_); }
  TopLevelWindow(const TopLevelWindow&) = delete;
  TopLevelWindow& operator=(const TopLevelWindow&) = delete;

  HWND handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

TEST(TaskbarList, ShowsTheStateAndTheValueOnAWindowsButton) {
  const TopLevelWindow window;
  ASSERT_NE(window.handle(), nullptr);
  const std::unique_ptr<TaskbarList> taskbar = TaskbarList::Create(window.handle());
  ASSERT_NE(taskbar, nullptr);

  EXPECT_TRUE(taskbar->SetState(TaskbarState::Normal));
  EXPECT_TRUE(taskbar->SetValue(3, 10));
  EXPECT_TRUE(taskbar->SetValue(-5, -1)) << "negative values as 0";
  // Both numbers need more than 32 bits; 2^40 of 2^41 is half.
  EXPECT_TRUE(taskbar->SetValue(std::int64_t{1} << 40, std::int64_t{1} << 41));
  EXPECT_TRUE(taskbar->SetState(TaskbarState::NoProgress));
}

}  // namespace
