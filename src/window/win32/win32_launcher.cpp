/*
 * Builds the two forms with a native window for each, and carries out what the forms ask of the
 * toolkit. The background pair must come first, because the interactive form is given the
 * background form and its window the background's handle. The toolkit calls that act on a window
 * test both the window object and its handle, so they do nothing before the window is made or
 * after it has gone.
 */
#include "window/win32/win32_launcher.h"

#include "window/win32/memory_fonts.h"
#include "window/win32/taskbar_list_progress.h"

namespace {

// Centring uses the form's size and the work area's own origin. With a work area from 60 to 1920
// across and a form 800 wide, the left edge lands at 60 + (1860 - 800) / 2 = 590. A window without
// a handle is skipped.
void Show(FormWindow& window, bool centre) {
  const HWND handle = window.Handle();
  if (!handle) return;
  if (centre) {
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const int width = window.Form().Width();
    const int height = window.Form().Height();
    SetWindowPos(handle, nullptr, workArea.left + (workArea.right - workArea.left - width) / 2,
                 workArea.top + (workArea.bottom - workArea.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(handle, SW_SHOW);
}

}  // namespace

Win32Launcher::Win32Launcher(LauncherEnvironment environment)
    : environment_(std::move(environment)), windowThread_(std::make_unique<Win32WindowThread>()) {}

Win32Launcher::~Win32Launcher() {
  // The window goes before the form whose controls it shows; the worker
  // goes with its form.
  interactiveWindow_.reset();
  interactive_.reset();
  // The background pair goes last, as the interactive form was given a pointer to the background
  // form.
  backgroundWindow_.reset();
  background_.reset();
}

void Win32Launcher::Start(bool centre) {
  StartBackground(centre);
  StartInteractive(centre);
}

void Win32Launcher::StartBackground(bool centre) {
  background_ = std::make_unique<TMainForm>(environment_, *this);
  backgroundWindow_ = std::make_unique<BackgroundWindow>(*background_, *this);
  // backgroundWindow_ is already set here, so a toolkit call made while the form is being created
  // finds it.
  background_->CreateReportingErrors();
  backgroundWindow_->ShowForm();
  Show(*backgroundWindow_, centre);
}

// Needs StartBackground to have run, since backgroundWindow_ is dereferenced without a test.
void Win32Launcher::StartInteractive(bool centre) {
  interactive_ = std::make_unique<TMainForm>(environment_, *this, background_.get());
  interactiveWindow_ =
      std::make_unique<InteractiveWindow>(*interactive_, *this, backgroundWindow_->Handle());
  interactive_->CreateReportingErrors();
  interactiveWindow_->ShowForm();
  Show(*interactiveWindow_, centre);
}

void Win32Launcher::BringToFront() {
  const HWND background = backgroundWindow_ ? backgroundWindow_->Handle() : nullptr;
  // The owner is restored first, because its owned window stays hidden for as long as the owner is
  // minimised.
  if (background && IsIconic(background)) ShowWindow(background, SW_RESTORE);
  const HWND top = interactiveWindow_ && interactiveWindow_->Handle() ? interactiveWindow_->Handle()
                                                                      : background;
  if (!top) return;
  if (IsIconic(top)) ShowWindow(top, SW_RESTORE);
  SetForegroundWindow(top);
}

// The moved window is told apart by address: the background window moves the interactive one, and
// any other moves the background.
void Win32Launcher::Follow(const FormWindow& moved) {
  if (!moved.Form().MoveFollows()) return;
  const FormWindow* target = &moved == backgroundWindow_.get()
                                 ? static_cast<const FormWindow*>(interactiveWindow_.get())
                                 : backgroundWindow_.get();
  if (!target || !target->Handle() || !moved.Handle()) return;
  RECT from{};
  RECT to{};
  GetWindowRect(moved.Handle(), &from);
  GetWindowRect(target->Handle(), &to);
  // Equal corners end the exchange: should moving the target lead to a Follow in the other
  // direction, that call stops here instead of moving the windows back and forth.
  if (from.left == to.left && from.top == to.top) return;
  SetWindowPos(target->Handle(), nullptr, from.left, from.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// PostQuitMessage ends the loop of the thread that calls it, so it has to run as a task on the
// window thread.
void Win32Launcher::Quit() {
  // Queued, as the caller goes on first.
  windowThread_->Post([] { PostQuitMessage(0); });
}

void Win32Launcher::MinimizeWindows() {
  // The interactive window is owned by the background one: it hides while
  // its owner is minimised and comes back with it, where a minimised owned
  // window of its own would stand on the desktop as a small title bar.
  if (backgroundWindow_ && backgroundWindow_->Handle()) {
    ShowWindow(backgroundWindow_->Handle(), SW_MINIMIZE);
  }
}

void Win32Launcher::CloseMainWindow() {
  if (backgroundWindow_ && backgroundWindow_->Handle()) {
    // Windows destroys owned windows along with their owner, so this one call takes the
    // interactive window too.
    DestroyWindow(backgroundWindow_->Handle());
  }
}

bool Win32Launcher::RegisterFont(std::string_view fontFile) {
  return RegisterMemoryFont(fontFile);
}

// Null when there is no background window or the shell gives no taskbar interface. The entry name
// is not used.
std::unique_ptr<TaskbarProgress> Win32Launcher::CreateTaskbar(const std::u16string&) {
  if (!backgroundWindow_ || !backgroundWindow_->Handle()) return nullptr;
  std::unique_ptr<TaskbarList> list = TaskbarList::Create(backgroundWindow_->Handle());
  if (!list) return nullptr;
  return std::make_unique<TaskbarListProgress>(std::move(list));
}

bool Win32Launcher::WindowsDisabled() const {
  // A task-modal box of this thread disables the windows while it is up.
  const HWND background = backgroundWindow_ ? backgroundWindow_->Handle() : nullptr;
  return background && !IsWindowEnabled(background);
}
