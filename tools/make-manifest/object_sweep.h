#pragma once

#include <filesystem>
#include <optional>

#include "build_cache.h"
#include "file_publishing.h"
#include "release_record.h"

// A launcher that fetched one of the last manifests a moment ago must still
// find the objects it names, so the objects of the last releases stay in the
// site, and those releases are recorded in the record file.

// Records the objects of the release about to go live (none in a path-named
// site) before those of the releases recorded earlier, the last releasesKept
// in all, so that no run removes them even when this one stops before it
// ends. Returns the objects they name; none when no earlier release is
// recorded (the first static run, or a record lost or damaged): nothing may
// be removed then. A site without objects keeps no record. Throws
// platform::Exception when the record cannot be written.
std::optional<ObjectNames> RecordRelease(const SiteFormat& site, const BuildCache& next,
                                         const std::filesystem::path& recordFile,
                                         unsigned releasesKept);

// Removes from the objects folder every object that is not kept, temporary
// files an interrupted run left, and the folders this leaves empty; the
// record too when no object is left. A file that cannot be removed is
// reported as a warning.
void RemoveObjectsNotKept(const SiteFormat& site, const ObjectNames& kept,
                          const std::filesystem::path& recordFile);
