#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

// How many releases' objects a static site keeps by default, the current one
// included.
inline constexpr unsigned kDefaultReleasesKept = 3;

// The objects one release references, by their names below the objects
// folder (ObjectName in site_files.h).
using ObjectNames = std::set<std::string>;

// The objects of the last releases published to a site, newest first. It is
// kept beside the cache file, outside the site.
using ReleaseRecord = std::vector<ObjectNames>;

// "<cache file>.releases".
std::filesystem::path ReleaseRecordBeside(const std::filesystem::path& cacheFile);

// None when there is no record; a damaged one is reported as a warning and
// gives none too.
std::optional<ReleaseRecord> ReadReleaseRecord(const std::filesystem::path& file);

// Replaces the file in one step. Throws platform::Exception on failure.
void WriteReleaseRecord(const std::filesystem::path& file, const ReleaseRecord& record);
