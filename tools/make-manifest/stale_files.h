#pragma once

#include <filesystem>
#include <string>

#include "build_cache.h"

// Removes the files of a manifest path that is no longer published (its
// .bz2, its .zst and the patches its cache entry lists) and the folders this
// leaves empty (never the output folder itself). True when its .bz2 file was
// removed; a file that cannot be removed is reported as a warning.
bool RemoveStaleFile(const std::filesystem::path& outputFolder, const std::string& manifestPath,
                     const CachedEntry& published);

// Removes what a path that is still published no longer needs: its .zst when
// none is published now, and the patches it published before that it does
// not publish now. Failures are reported as warnings.
void RemoveOutdatedFiles(const std::filesystem::path& outputFolder, const std::string& manifestPath,
                         const CachedEntry& before, const CachedEntry& now);
