// Play with a game that cannot start, on Win32: the error box comes up over
// the launcher, and once it is closed the launcher is still there.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "platform/message_box.h"
#include "window/game_start.h"
#include "window/win32/message_box.h"
#include "window_win32/painted_control.h"
#include "window_win32/published_site.h"
#include "window_win32/win32_forms.h"
#include "window_win32/x_pointer.h"

namespace {

// The texts of a message box of this process once one is up: its title and
// the text of its static controls (the icon's has none).
struct BoxSeen {
  std::wstring title;
  std::wstring text;
};

BOOL CALLBACK CollectText(HWND child, LPARAM texts) {
  wchar_t name[16] = {};
  GetClassNameW(child, name, 16);
  if (std::wstring(name) == L"Static") {
    wchar_t text[1024] = {};
    GetWindowTextW(child, text, 1024);
    *reinterpret_cast<std::wstring*>(texts) += text;
  }
  return TRUE;
}

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (process != GetCurrentProcessId() || std::wstring(name) != L"#32770" ||
      !IsWindowVisible(window)) {
    return TRUE;
  }
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// Waits on a thread of its own for the box (the thread that shows it waits
// inside MessageBoxW meanwhile), reads it and presses its OK button.
class BoxCloser {
 public:
  BoxCloser()
      : thread_([this] {
          HWND box = nullptr;
          PumpUntil([&] {
            EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
            return box != nullptr;
          });
          if (box) {
            wchar_t title[256] = {};
            GetWindowTextW(box, title, 256);
            seen.title = title;
            EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&seen.text));
            PostMessageW(box, WM_COMMAND, IDOK, 0);
          }
          done = true;
        }) {}
  ~BoxCloser() { thread_.join(); }
  BoxCloser(const BoxCloser&) = delete;
  BoxCloser& operator=(const BoxCloser&) = delete;

  BoxSeen seen;
  std::atomic<bool> done = false;

 private:
  std::thread thread_;
};

// The launcher's own boxes (MessageBoxW) while it lives.
class LauncherBoxes {
 public:
  LauncherBoxes() : previous_(platform::InstallMessageSink(Win32MessageSink())) {}
  ~LauncherBoxes() { platform::InstallMessageSink(previous_); }
  LauncherBoxes(const LauncherBoxes&) = delete;
  LauncherBoxes& operator=(const LauncherBoxes&) = delete;

 private:
  platform::MessageSink previous_;
};

TEST(Win32PlayFailure, AGameThatCannotStartShowsTheBoxAndTheLauncherStaysOpen) {
  PublishedSite site;
  Win32Forms forms(site.Settings(u"missing.exe"));
  int error = 0;
  forms.gameStarter = [&error](const std::filesystem::path& folder, const std::u16string& game) {
    return error = StartGame(folder, game);
  };
  forms.Start();
  const LauncherBoxes boxes;
  ASSERT_TRUE(forms.controls().StartBtn->Enabled());

  {
    BoxCloser closer;
    const std::optional<POINT> start =
        ButtonPixel(forms.interactive(), *forms.controls().StartBtn, true);
    ASSERT_TRUE(start);
    ClickAt(Win32Forms::OnScreen(forms.InteractiveWindow(), start->x, start->y));
    EXPECT_TRUE(PumpUntil([&] { return closer.done.load(); }));
    ASSERT_NE(error, 0);
    const std::u16string expected =
        GameStartFailureText(GameFile(forms.clientRoot(), u"missing.exe"), error);
    EXPECT_EQ(closer.seen.text, std::wstring(expected.begin(), expected.end()));
    EXPECT_EQ(closer.seen.title, std::to_wstring(error));
  }

  ASSERT_EQ(forms.startedGames.size(), 1u);
  EXPECT_TRUE(forms.exitCodes.empty());
  EXPECT_TRUE(IsWindowVisible(forms.BackgroundWindow()));
  EXPECT_TRUE(IsWindowVisible(forms.InteractiveWindow()));
  EXPECT_TRUE(IsWindowEnabled(forms.BackgroundWindow())) << "the box is gone";
}

}  // namespace
