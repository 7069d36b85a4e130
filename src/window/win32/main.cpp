// The launcher: brings the game's folder in step with the game server, then
// starts the game.
#include <windows.h>

#include <exception>
#include <memory>

#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/windows/com.h"
#include "window/win32/message_box.h"
#include "window/win32/open_address.h"
#include "window/win32/single_instance.h"
#include "window/win32/win32_launcher.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    // The desktop shortcut and the taskbar button's progress are COM objects
    // of this thread.
    const platform::ComForThisThread com;
    platform::InstallMessageSink(Win32MessageSink());
    platform::SetApplicationTitle(u"Tarnwick");

    const LauncherEnvironment environment = LauncherEnvironment::OfThisProcess(OpenAddress);
    Win32Launcher launcher(environment);
    // A second start of this launcher brings the running one to the front
    // and ends: one update of the folder at a time.
    const std::unique_ptr<SingleInstance> instance =
        SingleInstance::Claim(environment.launcherPath, [&launcher] { launcher.BringToFront(); });
    if (!instance) return 0;
    launcher.Start();

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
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
