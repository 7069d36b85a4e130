#pragma once

#include <filesystem>

#include "platform/resources.h"
#include "window/settings_resource.h"

// Fills `into` from the settings resource of the archive, then reads the
// stored timestamp from data.dat in the folder part of the game path below
// the launcher's folder (0 when there is none). False when anything on the
// way raised: the settings are missing or damaged (a message has been shown
// then), or data.dat exists but cannot be read (no message).
bool LoadSettings(Settings& into, const platform::ResourceArchive& archive,
                  const std::filesystem::path& launcherFolder);

// The same for the process-wide settings, from the running launcher's own
// resources and folder.
bool LoadSettings();
