#pragma once

#include <filesystem>

#include "build_cache.h"
#include "file_publishing.h"

// Records the objects of the release just published (none in a path-named
// site) in the record file, keeping the last releasesKept releases, then
// removes from the site's objects folder every object that none of them
// references, temporary files an interrupted run left, and the folders this
// leaves empty: a launcher that fetched one of those manifests a moment ago
// still finds its objects. Without a record of earlier releases (the first
// static run, or a record lost or damaged) nothing is removed in this run. A
// site without objects keeps no record. Throws platform::Exception when the
// record cannot be written; a file that cannot be removed is reported as a
// warning.
void KeepObjectsOfLastReleases(const SiteFormat& site, const BuildCache& next,
                               const std::filesystem::path& recordFile, unsigned releasesKept);
