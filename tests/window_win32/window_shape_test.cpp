// The launcher's two Win32 windows on the screen: where presses land (the
// interactive window's region, the background picture's see-through
// pixels), and drags that move both windows as one.
#include <gtest/gtest.h>

#include "skin/rgba_image.h"
#include "window_win32/painted_control.h"
#include "window_win32/published_site.h"
#include "window_win32/win32_forms.h"
#include "window_win32/x_pointer.h"

namespace {

// A plain window under the launcher's, covering the screen: it takes
// presses without coming to the front, and counts them.
class WindowBelow {
 public:
  WindowBelow() {
    // The static keeps one registration for the whole process. The fixture makes a new WindowBelow
    // for each test, and registering the same class name again would fail.
    static const ATOM windowClass = [] {
      WNDCLASSEXW description{};
      description.cbSize = sizeof description;
      description.lpfnWndProc = Procedure;
      description.hInstance = GetModuleHandleW(nullptr);
      description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      description.lpszClassName = L"WindowBelowTheLauncher";
      return RegisterClassExW(&description);
    }();
    // The last argument hands this object to Procedure through CREATESTRUCTW, so that presses are
    // counted in the right instance.
    window_ = CreateWindowExW(0, MAKEINTATOM(windowClass), L"Below", WS_POPUP | WS_VISIBLE, 0, 0,
                              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                              nullptr, GetModuleHandleW(nullptr), this);
  }
  ~WindowBelow() { DestroyWindow(window_); }
  WindowBelow(const WindowBelow&) = delete;
  WindowBelow& operator=(const WindowBelow&) = delete;

  HWND Handle() const { return window_; }
  int presses = 0;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE arrives before CreateWindowExW returns, so the pointer is stored here. A message
    // that came earlier would read null, hence the check of self below.
    if (message == WM_NCCREATE) {
      SetWindowLongPtrW(
          window, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<WindowBelow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // MA_NOACTIVATE still lets the press through to be counted, but keeps this window from being
    // activated and raised over the launcher's windows.
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    if (message == WM_LBUTTONDOWN && self) ++self->presses;
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
};

int AlphaAt(const skin::RgbaImage& pixels, int x, int y) {
  // Alpha is the last of a pixel's R, G, B and A bytes, at offset 3 from the pixel's start.
  return pixels.Row(y)[skin::RgbaImage::kBytesPerPixel * x + 3];
}

POINT Centre(const skin::Control& control) {
  const skin::Rect& place = control.Geometry();
  return {place.left + place.width / 2, place.top + place.height / 2};
}

// Whether `upper` is above `lower` on the screen.
bool Above(HWND upper, HWND lower) {
  // GW_HWNDPREV steps to the next window higher in the Z order, so the walk starts at lower and
  // goes up. It ends with null at the top, which gives false when upper is beneath lower.
  for (HWND window = GetWindow(lower, GW_HWNDPREV); window;
       window = GetWindow(window, GW_HWNDPREV)) {
    if (window == upper) return true;
  }
  return false;
}

class Win32Shape : public testing::Test {
 protected:
  // By the time a test body runs, both windows are shown and painted and the first worker has
  // ended.
  Win32Shape() { forms.Start(); }

  POINT StartPixel(bool opaque) {
    // A missing pixel fails the test without stopping it, since a function that returns a value
    // cannot use ASSERT; the test then goes on with (0, 0).
    const std::optional<POINT> pixel =
        ButtonPixel(forms.interactive(), *forms.controls().StartBtn, opaque);
    EXPECT_TRUE(pixel) << "the Start picture has no such pixel";
    return pixel.value_or(POINT{});
  }

  WindowBelow below;  // made first: the launcher's windows come above it
  PublishedSite site;
  // Needs the settings of site, so it is declared after it. It is also destroyed first, which lets
  // its destructor wait for the worker while the site still exists.
  Win32Forms forms{site.Settings()};
};

TEST_F(Win32Shape, EachPointBelongsToTheWindowThatShowsAPixelThere) {
  const HWND background = forms.BackgroundWindow();
  const HWND interactive = forms.InteractiveWindow();
  // Without a visible pixel at this point the first case below would prove nothing.
  ASSERT_GT(AlphaAt(forms.background().Layer(), 500, 300), 0);
  const struct {
    const char* what;
    POINT at;
    HWND window;
  } cases[] = {
      {"the picture beside the controls", {500, 300}, background},
      {"a see-through pixel of the Start picture", StartPixel(false), background},
      {"an opaque pixel of the Start picture", StartPixel(true), interactive},
      {"the status line", Centre(*forms.controls().lblStatus), interactive},
      {"the bar", Centre(*forms.controls().total_progress), interactive},
  };
  for (const auto& c : cases) {
    // Points are measured from the interactive window's corner even where the background is
    // expected, which relies on both windows sharing one top-left corner.
    EXPECT_EQ(WindowFromPoint(Win32Forms::OnScreen(interactive, c.at.x, c.at.y)), c.window)
        << c.what;
  }
}

TEST_F(Win32Shape, AClickOnASeeThroughPixelReachesTheWindowBelowAndOneOnStartStartsTheGame) {
  const HWND background = forms.BackgroundWindow();
  ASSERT_EQ(AlphaAt(forms.background().Layer(), 500, 20), 0) << "above the title";
  ClickAt(Win32Forms::OnScreen(background, 500, 20));
  // The click waits in the X queue and is counted only while this thread serves its messages.
  EXPECT_TRUE(PumpUntil([this] { return below.presses == 1; }));
  EXPECT_TRUE(forms.startedGames.empty());

  ASSERT_TRUE(forms.controls().StartBtn->Enabled());
  const POINT start = StartPixel(true);
  ClickAt(Win32Forms::OnScreen(background, start.x, start.y));
  ASSERT_TRUE(PumpUntil([this] { return !forms.startedGames.empty(); }));
  EXPECT_EQ(forms.startedGames.front().second, u"start.exe");
  // Still 1: the press on Start did not also reach the window below.
  EXPECT_EQ(below.presses, 1);
  // The game started: the launcher closes.
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(background); }));
}

TEST_F(Win32Shape, ADragOfAnyDragAreaMovesBothWindowsAndTheControlsStayAbove) {
  const HWND background = forms.BackgroundWindow();
  const HWND interactive = forms.InteractiveWindow();
  const struct {
    const char* what;
    HWND window;
    POINT at;
  } drags[] = {
      {"the status line", interactive, Centre(*forms.controls().lblStatus)},
      {"the bar", interactive, Centre(*forms.controls().total_progress)},
      {"the picture", background, {500, 300}},
  };
  for (const auto& drag : drags) {
    // Read again for each drag, because the one before moved the windows. From (100, 100) the
    // first drag must end at (130, 120) and the second at (160, 140).
    const POINT start = Win32Forms::TopLeft(background);
    const POINT moved{start.x + 30, start.y + 20};
    const auto same = [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; };
    DragFrom(Win32Forms::OnScreen(drag.window, drag.at.x, drag.at.y), {30, 20});

    EXPECT_TRUE(PumpUntil([&] {
      return same(Win32Forms::TopLeft(background), moved) &&
             same(Win32Forms::TopLeft(interactive), moved);
    })) << drag.what;
    EXPECT_TRUE(Above(interactive, background)) << drag.what;
  }
  // Presses on the status line, the bar and the picture only drag; none of them starts the game.
  EXPECT_TRUE(forms.startedGames.empty());
}

}  // namespace
