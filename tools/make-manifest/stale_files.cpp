/*
 * Deletes what the previous run's cache accounts for and the new run no longer needs.
 * RemoveUnneededFiles walks the old cache and looks each path up in the new one, then either
 * clears the path through RemovePathFiles or trims it through RemoveOutdatedFiles. Patches are
 * found by the MD5s in the old entry, so a patch it does not list stays.
 */
#include "stale_files.h"

#include <algorithm>
#include <system_error>

#include "report.h"
#include "site_files.h"

namespace fs = std::filesystem;

namespace {

// False both when nothing was there, which passes silently, and when removal failed, which is
// reported.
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
    // A patchSize of 0 means the version has no patch. With no new entry, every listed patch goes.
    if (version.patchSize != 0 && (now == nullptr || !PublishesPatch(*now, version.md5Hex))) {
      RemoveFile(PatchLocation(outputFolder, manifestPath, version.md5Hex));
    }
  }
}

// Climbs until the output folder or the first folder still in use: for out/a/b/x.bz2 it tries b,
// then a, and stops at out. Both sides are made canonical so that different spellings of the root
// still match.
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

// The files of a path: its .bz2 unless kept, its .zst and the patches its
// cache entry lists. True when its .bz2 was removed.
bool RemovePathFiles(const fs::path& outputFolder, const std::string& manifestPath,
                     const CachedEntry& published, bool keepBz2) {
  const fs::path location = CompressedLocation(outputFolder, manifestPath);
  // With keepBz2 the removal is never tried and the result is false.
  const bool removed = !keepBz2 && RemoveFile(location);
  RemoveFile(ZstdLocation(outputFolder, manifestPath));
  RemovePatchesNotIn(outputFolder, manifestPath, published, nullptr);
  // Comes last, because the folders can only be empty once the files are gone.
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

}  // namespace

std::size_t RemoveUnneededFiles(const SiteFormat& site, const BuildCache& published,
                                const BuildCache& next,
                                const std::optional<std::string>& launcherPath) {
  const fs::path& output = site.outputFolder;
  std::size_t removed = 0;
  for (const auto& [path, entry] : published) {
    const auto now = next.find(path);
    if (site.objects) {
      // An empty launcherPath equals no path, so then no .bz2 is kept.
      RemovePathFiles(output, path, entry, path == launcherPath);
      // Counted by absence from the new cache, whether or not a file was there to remove.
      if (now == next.end()) ++removed;
    } else if (now != next.end()) {
      RemoveOutdatedFiles(output, path, entry, now->second);
    } else if (RemovePathFiles(output, path, entry, false)) {
      ++removed;
    }
  }
  return removed;
}
