// The launcher: brings the game's folder in step with the game server, then
// starts the game.
#include <exception>
#include <memory>

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "window/qt/message_box_sink.h"
#include "window/qt/qt_launcher.h"
#include "window/qt/single_instance.h"

int main(int argc, char** argv) {
  try {
    QApplication application(argc, argv);
    platform::InstallMessageSink(QtMessageSink());
    platform::SetApplicationTitle(u"Tarnwick");

    const LauncherEnvironment environment =
        LauncherEnvironment::OfThisProcess([](const std::u16string& address) {
          QDesktopServices::openUrl(QUrl(QString::fromStdU16String(address)));
        });
    QtLauncher launcher(environment);
    // A second start of this launcher brings the running one to the front
    // and ends: one update of the folder at a time.
    const std::unique_ptr<SingleInstance> instance =
        SingleInstance::Claim(environment.launcherPath, [&launcher] { launcher.BringToFront(); });
    if (!instance) return 0;
    launcher.Start();

    application.exec();
    // A worker still running when the windows close is cut off, as by Close.
    if (launcher.HasInteractive() && launcher.Interactive().WorkerRunning()) {
      platform::ExitProcess(0);
    }
  } catch (const std::exception& error) {
    platform::ShowException(error);
  } catch (...) {
    platform::ShowException(platform::Exception(""));
  }
  return 0;
}
