#include "window/settings_load.h"

#include <exception>

#include "engine/run/state_file.h"
#include "platform/process.h"
#include "platform/root_folder.h"

bool LoadSettings(Settings& into, const platform::ResourceArchive& archive,
                  const std::filesystem::path& launcherFolder) {
  // Start-up ends with exit code 1 on any failure here; whatever the user has
  // to be told has been shown where the failure was met.
  try {
    into = Settings(kSettingsResourceId, 0.0, archive);
    into.storedTimestamp = ReadStoredTimestamp(platform::RootFolder::Open(launcherFolder),
                                               StateFilePath({}, into.gamePath));
    return true;
  } catch (...) {
    return false;
  }
}

bool LoadSettings() {
  return LoadSettings(ProcessSettings(), platform::ResourceArchive::Own(),
                      platform::ExecutableFolder());
}
