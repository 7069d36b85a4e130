#pragma once

#include <filesystem>
#include <optional>

#include "platform/resources.h"

// The resources of a launcher executable. Raises platform::Exception when the
// file does not exist.
platform::ResourceArchive ReadLauncherResources(const std::filesystem::path& launcher);

// Puts the resource into the launcher, or into a copy of it at `out` (same
// file mode), keeping every other resource. A signed launcher loses its
// signature, and a warning tells the operator to sign it again. Raises
// platform::Exception when it cannot be written.
void WriteLauncherResource(const std::filesystem::path& launcher,
                           const std::optional<std::filesystem::path>& out,
                           platform::Resource resource);
