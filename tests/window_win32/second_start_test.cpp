// launcher.exe started twice from the same file: the second start ends with
// status 0 and calls the first to the front.
#include <gtest/gtest.h>

#include "support/started_program.h"
#include "support/temp_folder.h"
#include "window_win32/launcher_program.h"
#include "window_win32/published_site.h"
#include "window_win32/pumped_messages.h"

namespace {

// A window of the test's that takes the front from the launcher.
class FrontWindow {
 public:
  FrontWindow() {
    // "Static" is a window class the system registers itself, so the test needs none of its own.
    window_ = CreateWindowExW(0, L"Static", L"In front", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~FrontWindow() { DestroyWindow(window_); }
  // A copy would destroy the same window a second time.
  FrontWindow(const FrontWindow&) = delete;
  FrontWindow& operator=(const FrontWindow&) = delete;

  HWND Handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Compares processes rather than handles, as a launcher can have more than one window. Without a
// launcher both process numbers could stay 0 and match, hence the check of the handle.
bool OfOtherLauncher(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  const HWND launcher = OtherLaunchersWindow();
  DWORD launcherProcess = 0;
  GetWindowThreadProcessId(launcher, &launcherProcess);
  return launcher && process == launcherProcess;
}

TEST(Win32SecondStart, TheSecondStartEndsWithStatusZeroAndTheFirstComesToTheFront) {
  PublishedSite site;
  TempFolder folder;
  const std::filesystem::path launcher = ConfiguredLauncher(folder.path(), site.Settings());
  StartedProgram first({launcher.string()}, folder / "first.out", folder / "first.err");
  // The first start must have its window up before the second begins, or it would be open which of
  // them came first.
  ASSERT_TRUE(PumpUntil([] { return OtherLaunchersWindow() != nullptr; }));
  const FrontWindow front;
  SetForegroundWindow(front.Handle());
  // Once the test's window is in front, a launcher window found there later must have been brought
  // forward.
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == front.Handle(); }));

  const ProgramResult second = RunProgram({launcher.string()}, folder.path());

  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(PumpUntil([] { return OfOtherLauncher(GetForegroundWindow()); }));
  // The second process has ended by now, so a window found here belongs to the first.
  EXPECT_NE(OtherLaunchersWindow(), nullptr) << "the first still runs";
}

}  // namespace
