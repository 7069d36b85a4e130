#pragma once

#include <filesystem>
#include <set>
#include <string>

// The contents make-manifest published before, kept outside the output folder
// to make patches from: a folder beside the cache file holding one file per
// content, named by its MD5 (lower-case hex). Paths with the same content
// share its file.
class VersionStore {
 public:
  explicit VersionStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The store of a cache file: "<cache file>.versions".
  static VersionStore Beside(const std::filesystem::path& cacheFile);

  const std::filesystem::path& Folder() const { return folder_; }
  // Where the content of this MD5 lies when it is kept.
  std::filesystem::path Location(const std::string& md5Hex) const { return folder_ / md5Hex; }
  bool Holds(const std::string& md5Hex) const;

  // Creates the folder. Throws platform::Exception when it cannot.
  void Create() const;
  // Removes every file but the contents named (and so what an interrupted
  // run left), then the folder when nothing is left in it. A file that
  // cannot be removed is reported as a warning.
  void KeepOnly(const std::set<std::string>& md5Hexes) const;

 private:
  std::filesystem::path folder_;
};
