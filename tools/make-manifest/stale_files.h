#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "build_cache.h"
#include "file_publishing.h"

// Removes, once the new manifest is in place, the files of the previous run
// (published) that the site no longer needs (next) and the folders this
// leaves empty (never the output folder itself):
// - in a path-named site, the files of paths that are gone (their .bz2,
//   their .zst and their patches), and of the others the .zst when none is
//   published now and the patches no longer published;
// - in a static site, every path-named file the previous run may have left
//   but the launcher's .bz2 (launcherPath), which launchers of earlier
//   versions update themselves from. Objects are removed by release
//   (object_sweep.h).
// Returns how many paths are no longer published (in a path-named site, those
// whose .bz2 was there to be removed). A file that cannot be removed is
// reported as a warning.
std::size_t RemoveUnneededFiles(const SiteFormat& site, const BuildCache& published,
                                const BuildCache& next,
                                const std::optional<std::string>& launcherPath);
