#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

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
};

struct BuildSummary {
  std::size_t files = 0;  // .bz2 files in the tree, the launcher's included
  std::size_t recompressed = 0;
  std::size_t removed = 0;    // .bz2 files of paths no longer in the client folder
  std::uint64_t bytes = 0;    // of all .bz2 files in the tree
  std::uint64_t release = 0;  // the signed release number; 0: not signed
};

// Brings the output folder in step with the client folder: compresses new and
// changed files, writes files.xml (and its signature when signing), removes
// the .bz2 files of paths that are gone and records what it did for the next
// run. Throws platform::Exception (or a file-system error) when it cannot;
// files.xml is then left as it was. A launcher that would lock players out
// (see CheckPublishedLauncher) is refused before anything is written.
BuildSummary BuildManifest(const BuildSettings& settings);
