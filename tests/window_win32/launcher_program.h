#pragma once

#include <windows.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/resources.h"
#include "support/run_program.h"
#include "window/settings_resource.h"
#include "window/settings_texts.h"

// launcher.exe as built, copied into a folder (the client folder of its
// runs) with the given settings.
inline std::filesystem::path ConfiguredLauncher(const std::filesystem::path& folder,
                                                const SettingsTexts& settings) {
  const std::filesystem::path launcher = folder / "launcher.exe";
  std::filesystem::copy_file(BuiltProgram("launcher"), launcher);
  EXPECT_EQ(
      platform::ReplaceResource(launcher, {platform::ResourceType::RcData, kSettingsResourceId,
                                           ComposeSettingsResource(settings)}),
      0);
  return launcher;
}

// A visible window of a launcher running in another process, if any.
inline HWND OtherLaunchersWindow() {
  struct Search {
    HWND found = nullptr;
  } search;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        if (process == GetCurrentProcessId() || std::wstring(name) != L"TarnwickForm" ||
            !IsWindowVisible(window)) {
          return TRUE;
        }
        reinterpret_cast<Search*>(data)->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}
