#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "older_versions.h"
#include "release_record.h"

struct BuildSettings {
  std::filesystem::path clientFolder;
  std::filesystem::path outputFolder;
  std::optional<std::filesystem::path> launcher;  // described by the self entry
  std::set<std::string> critical;                 // manifest paths, "\" between folders
  std::set<std::string> once;
  unsigned jobs = 1;                               // compression threads
  std::filesystem::path cacheFile;                 // outside outputFolder
  std::optional<std::filesystem::path> secretKey;  // sign the release with it
  std::optional<unsigned> expiresDays;             // with secretKey
  bool allowUnconfigured = false;                  // publish a launcher without settings
  bool zstd = true;                                // publish .zst files and patches too
  unsigned versionsKept = kDefaultVersionsKept;    // per path, the current one included
  bool objects = false;                            // a static site (site_files.h)
  unsigned releasesKept = kDefaultReleasesKept;    // whose objects stay, the current one included
};

struct BuildSummary {
  std::size_t files = 0;         // entries, the launcher's included: one .bz2 each
  std::size_t recompressed = 0;  // new and changed files
  std::size_t removed = 0;       // paths no longer in the client folder
  std::uint64_t bytes = 0;       // of the entries' .bz2 streams
  std::uint64_t release = 0;     // the signed release number; 0: not signed
};

// Brings the output folder in step with the client folder: compresses new and
// changed files and makes their patches, writes the signature (when signing)
// and then files.xml once every file they name is written, removes then the
// files no longer needed, and records what it did for the next run (the cache
// file, and the versions and the releases' objects kept beside it). Throws
// platform::Exception (or a file-system error) when it cannot; files.xml is
// then left as it was. A launcher that would lock players out (see
// CheckPublishedLauncher) is refused before anything is written.
BuildSummary BuildManifest(const BuildSettings& settings);
