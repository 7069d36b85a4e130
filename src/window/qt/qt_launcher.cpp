/*
 * Builds a background form and an interactive form over it, gives each a window, and answers what
 * the forms ask of the toolkit. A form is made first, then its window, then its creation handler
 * runs, and the window is shown last. The background pair comes before the interactive one, which
 * is handed pointers to it. Either pair can be started alone, so the operations that act on
 * existing windows check for a missing one.
 */
#include "window/qt/qt_launcher.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>

#include "window/qt/dbus_taskbar_progress.h"

namespace {

void Show(FormWindow& window, bool centre) {
  if (centre) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window's own rectangle starts at 0,0, so its centre is half its size: an 800x600 window
    // on a 1920x1040 area at 0,0 moves to 959-399, 519-299, which is 560,220.
    window.move(screen.center() - window.rect().center());
  }
  window.show();
}

}  // namespace

QtLauncher::QtLauncher(LauncherEnvironment environment)
    : environment_(std::move(environment)),
      mainThreadContext_(std::make_unique<QObject>()),
      windowThread_(std::make_unique<QtWindowThread>(*mainThreadContext_)) {}

QtLauncher::~QtLauncher() {
  // A window's widgets let go of the controls they show as they go, so each
  // window goes before its form (whose controls they are); the worker then
  // goes with its form.
  interactiveWindow_.reset();
  interactive_.reset();
  // The background pair goes last because the interactive form and window hold pointers given from
  // it.
  backgroundWindow_.reset();
  background_.reset();
}

void QtLauncher::Start(bool centre) {
  Create();
  ShowWindows(centre);
}

void QtLauncher::StartBackground(bool centre) {
  MakeBackground();
  Show(*backgroundWindow_, centre);
}

void QtLauncher::StartInteractive(bool centre) {
  MakeInteractive();
  Show(*interactiveWindow_, centre);
}

void QtLauncher::Create() {
  MakeBackground();
  MakeInteractive();
}

void QtLauncher::ShowWindows(bool centre) {
  // Both windows are dereferenced unchecked, so Create must have run.
  Show(*backgroundWindow_, centre);
  Show(*interactiveWindow_, centre);
}

void QtLauncher::MakeBackground() {
  background_ = std::make_unique<TMainForm>(environment_, *this);
  backgroundWindow_ = std::make_unique<FormWindow>(*background_, *this, nullptr);
  background_->CreateReportingErrors();
  backgroundWindow_->ShowForm();
}

void QtLauncher::MakeInteractive() {
  // The background pointer is null when the interactive form is started alone.
  interactive_ = std::make_unique<TMainForm>(environment_, *this, background_.get());
  interactiveWindow_ = std::make_unique<FormWindow>(*interactive_, *this, backgroundWindow_.get());
  interactive_->CreateReportingErrors();
  interactiveWindow_->ShowForm();
}

void QtLauncher::BringToFront() {
  // The interactive window is raised last, whichever window moved: without a
  // window manager that keeps owned windows above their owner, raising the
  // background alone would hide every control.
  for (FormWindow* window : {backgroundWindow_.get(), interactiveWindow_.get()}) {
    if (!window) continue;
    // showNormal would also undo a maximized state, so only a minimized window gets it.
    if (window->isMinimized()) window->showNormal();
    window->raise();
  }
  FormWindow* top = interactiveWindow_ ? interactiveWindow_.get() : backgroundWindow_.get();
  if (top) top->activateWindow();
}

void QtLauncher::Follow(const FormWindow& moved) {
  if (!moved.Form().MoveFollows()) return;
  FormWindow* target =
      &moved == backgroundWindow_.get() ? interactiveWindow_.get() : backgroundWindow_.get();
  if (!target) return;
  // pos and move both count the window frame, so the corners meet without an offset.
  target->move(moved.pos());
  BringToFront();
}

void QtLauncher::Quit() {
  // Queued, so the handler that asks for the end returns first; a request made before the event
  // loop runs is kept until it does.
  QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                            Qt::QueuedConnection);
}

void QtLauncher::MinimizeWindows() {
  for (FormWindow* window : {backgroundWindow_.get(), interactiveWindow_.get()}) {
    if (window) window->showMinimized();
  }
}

void QtLauncher::CloseMainWindow() {
  if (backgroundWindow_) backgroundWindow_->close();
}

bool QtLauncher::RegisterFont(std::string_view fontFile) {
  // Copies the bytes, so the caller's view need not outlive the call.
  const QByteArray font(fontFile.data(), static_cast<qsizetype>(fontFile.size()));
  return QFontDatabase::addApplicationFontFromData(font) >= 0;
}

std::unique_ptr<TaskbarProgress> QtLauncher::CreateTaskbar(const std::u16string& entryName) {
  return DbusTaskbarProgress::Create(QString::fromStdU16String(entryName));
}

bool QtLauncher::WindowsDisabled() const {
  const FormWindow* window = backgroundWindow_.get();
  // A modal dialog blocks input while isEnabled stays true, so it is asked about separately.
  return (window && !window->isEnabled()) || QApplication::activeModalWidget() != nullptr;
}
