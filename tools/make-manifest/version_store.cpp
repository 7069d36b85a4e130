/*
 * Looks contents up and prunes them by file name alone, without reading them to confirm the hash.
 * Failing to create the folder throws, while failures during pruning only warn.
 */
#include "version_store.h"

#include <system_error>
#include <vector>

#include "platform/file.h"
#include "report.h"
#include "system_failure.h"

namespace fs = std::filesystem;

VersionStore VersionStore::Beside(const fs::path& cacheFile) {
  fs::path folder = cacheFile;
  // Extends the file name instead of adding a level: site.cache becomes site.cache.versions.
  folder += ".versions";
  return VersionStore(std::move(folder));
}

bool VersionStore::Holds(const std::string& md5Hex) const {
  return platform::FileExists(Location(md5Hex));
}

void VersionStore::Create() const {
  if (const int error = platform::CreateFolders(folder_); error != 0) {
    ThrowSystemFailure("cannot create", folder_, error);
  }
}

void VersionStore::KeepOnly(const std::set<std::string>& md5Hexes) const {
  std::error_code error;
  if (!fs::exists(folder_, error)) return;
  // Collected first and removed after the listing, so the folder does not change under the
  // iterator.
  std::vector<fs::path> unwanted;
  for (fs::directory_iterator entry(folder_, error), end; !error && entry != end;
       entry.increment(error)) {
    if (!md5Hexes.contains(entry->path().filename().string())) unwanted.push_back(entry->path());
  }
  // After a broken listing nothing is removed.
  if (error) {
    ReportWarning("cannot list " + folder_.string() + ": " + error.message());
    return;
  }
  for (const fs::path& file : unwanted) {
    // False without an error means the file was already gone, which needs no warning.
    if (!fs::remove(file, error) && error) {
      ReportWarning("cannot remove " + file.string() + ": " + error.message());
    }
  }
  if (fs::is_empty(folder_, error) && !fs::remove(folder_, error) && error) {
    ReportWarning("cannot remove " + folder_.string() + ": " + error.message());
  }
}
