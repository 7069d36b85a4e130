// launcher-start.exe: the Windows launcher's two windows, started as the
// launcher starts them, on its own resources (bench/launcher-start/run writes
// settings for an unreachable server into them with tollbrook, so the first
// worker ends at once and enables Start), and measured from inside
// (footprint.h). Messages go to standard error, as nobody is there to close
// a box.
#include <windows.h>

#include <exception>
#include <iostream>

#include "footprint.h"
#include "platform/windows/com.h"
#include "window/win32/open_address.h"
#include "window/win32/win32_launcher.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    // The taskbar button's progress is a COM object of this thread.
    const platform::ComForThisThread com;
    Win32Launcher launcher(LauncherEnvironment::OfThisProcess(OpenAddress));
    launcher.Start();
    return MeasureFootprint(
        {launcher.BackgroundFormWindow().Handle(), launcher.InteractiveFormWindow().Handle()},
        [&launcher] { return launcher.Interactive().WorkerRunning(); });
  } catch (const std::exception& error) {
    std::cerr << "launcher-start: " << error.what() << '\n';
    return 1;
  }
}
