// The launcher: brings the game's folder in step with the game server, then
// starts the game.
#include <exception>
#include <memory>

#include <QApplication>
#include <QScreen>

#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "window/main_form.h"
#include "window/message_box_sink.h"
#include "window/single_instance.h"

namespace {

// Runs a form's creation handler the way the form-creation step reports
// errors: shown in the error box, after which the form stays as far as it got.
void CreateForm(TMainForm& form) {
  try {
    form.FormCreate();
  } catch (const std::exception& error) {
    platform::ShowException(error);
  }
}

void ShowCentred(TMainForm& form) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  form.move(screen.center() - form.rect().center());
  form.show();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    QApplication application(argc, argv);
    platform::InstallMessageSink(QtMessageSink());
    platform::SetApplicationTitle(u"Tarnwick");

    const LauncherEnvironment environment = LauncherEnvironment::OfThisProcess();
    // A second start of this launcher brings the running one to the front
    // and ends: one update of the folder at a time.
    const std::unique_ptr<SingleInstance> instance =
        SingleInstance::Claim(environment.launcherPath, [] { TMainForm::BringToFront(); });
    if (!instance) return 0;
    TMainForm background(environment);
    CreateForm(background);
    TMainForm interactive(environment);
    CreateForm(interactive);
    ShowCentred(background);
    ShowCentred(interactive);

    application.exec();
    // A worker still running when the windows close is cut off, as by Close.
    if (interactive.WorkerRunning()) platform::ExitProcess(0);
  } catch (const std::exception& error) {
    platform::ShowException(error);
  } catch (...) {
    platform::ShowException(platform::Exception(""));
  }
  return 0;
}
