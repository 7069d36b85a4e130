#pragma once

#include <cstdint>
#include <string>

#include "platform/resources.h"

// RCDATA id of the scrambled settings resource that tollbrook writes into
// the launcher's executable.
inline constexpr std::uint32_t kSettingsResourceId = 64832;

// The launcher's configuration for this build, plus the timestamp of the last
// completed update. The window and the update worker only read it after
// start-up, except storedTimestamp, which each successful update raises.
struct Settings {
  std::u16string spareText;     // kept; no feature reads it
  std::u16string baseAddress;   // the update server's base address, ends with "/"
  std::u16string shortcutName;  // file name of the desktop shortcut, without extension
  std::u16string gamePath;      // game executable relative to the launcher's folder
  bool skipDesktopIcon = false;
  bool spareFlag = false;
  double storedTimestamp = 0.0;

  Settings() = default;
  // Reads the resource of the given id from the archive; the flags are false
  // only for the exact text "0". A missing resource, or one whose data ends
  // before its sixth text, shows "No settings. Please use tollbrook" and
  // raises platform::Exception "No resource!".
  Settings(std::uint32_t resourceId, double initialTimestamp,
           const platform::ResourceArchive& archive = platform::ResourceArchive::Own());
};

// The one instance the process keeps from start to end: empty until
// LoadSettings has filled it at start-up.
Settings& ProcessSettings();
