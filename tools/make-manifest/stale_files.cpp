#include "stale_files.h"

#include <algorithm>
#include <system_error>

#include "report.h"
#include "site_files.h"

namespace fs = std::filesystem;

namespace {

bool RemoveFile(const fs::path& location) {
  std::error_code error;
  const bool removed = fs::remove(location, error);
  if (error) ReportWarning("cannot remove " + location.string() + ": " + error.message());
  return removed;
}

bool PublishesPatch(const CachedEntry& entry, const std::string& oldMd5Hex) {
  return std::ranges::any_of(entry.olderVersions, [&](const OlderVersion& version) {
    return version.md5Hex == oldMd5Hex && version.patchSize != 0;
  });
}

void RemovePatchesNotIn(const fs::path& outputFolder, const std::string& manifestPath,
                        const CachedEntry& before, const CachedEntry* now) {
  for (const OlderVersion& version : before.olderVersions) {
    if (version.patchSize != 0 && (now == nullptr || !PublishesPatch(*now, version.md5Hex))) {
      RemoveFile(PatchLocation(outputFolder, manifestPath, version.md5Hex));
    }
  }
}

void RemoveEmptyFoldersAbove(const fs::path& outputFolder, const fs::path& location) {
  std::error_code error;
  const fs::path root = fs::weakly_canonical(outputFolder);
  for (fs::path folder = location.parent_path(); fs::weakly_canonical(folder) != root;
       folder = folder.parent_path()) {
    if (!fs::is_empty(folder, error) || error) break;
    if (!fs::remove(folder, error)) {
      ReportWarning("cannot remove " + folder.string() + ": " + error.message());
      break;
    }
  }
}

}  // namespace

bool RemoveStaleFile(const fs::path& outputFolder, const std::string& manifestPath,
                     const CachedEntry& published) {
  const fs::path location = CompressedLocation(outputFolder, manifestPath);
  const bool removed = RemoveFile(location);
  RemoveFile(ZstdLocation(outputFolder, manifestPath));
  RemovePatchesNotIn(outputFolder, manifestPath, published, nullptr);
  RemoveEmptyFoldersAbove(outputFolder, location);
  return removed;
}

void RemoveOutdatedFiles(const fs::path& outputFolder, const std::string& manifestPath,
                         const CachedEntry& before, const CachedEntry& now) {
  if (now.zstdSize == 0 && before.zstdSize != 0) {
    RemoveFile(ZstdLocation(outputFolder, manifestPath));
  }
  RemovePatchesNotIn(outputFolder, manifestPath, before, &now);
}
