/*
 * Chooses which earlier contents of a path, known by MD5, remain as sources for patches. A changed
 * path gets a new list built from its previous entry, while an unchanged one only has its list
 * shortened and so keeps its patch sizes.
 */
#include "older_versions.h"

#include <algorithm>

#include "patch_maker.h"

namespace {

// The test keeps the unsigned subtraction from wrapping at 0: both 0 and 1 allow no older version,
// and 3 allows two.
std::size_t OlderVersionsAllowed(unsigned versionsKept) {
  return versionsKept > 1 ? versionsKept - 1 : 0;
}

}  // namespace

bool IsKeptAsVersion(std::uint64_t size) {
  return size >= kSmallestPatchedFile && size <= kLargestPatchedFile;
}

std::vector<OlderVersion> OlderVersionsAfterChange(const CachedEntry* previous,
                                                   const std::string& currentMd5Hex,
                                                   unsigned versionsKept,
                                                   const VersionStore& store) {
  std::vector<OlderVersion> older;
  if (previous == nullptr) return older;
  std::vector<std::string> candidates = {previous->md5Hex};
  for (const OlderVersion& version : previous->olderVersions) {
    candidates.push_back(version.md5Hex);
  }
  const std::size_t allowed = OlderVersionsAllowed(versionsKept);
  for (const std::string& md5Hex : candidates) {
    if (older.size() == allowed) break;
    // When a path goes from B back to A, the candidates are B and then A; A is current again and
    // is dropped, which leaves B.
    const bool taken = md5Hex == currentMd5Hex ||
                       std::ranges::find(older, md5Hex, &OlderVersion::md5Hex) != older.end();
    if (!taken && store.Holds(md5Hex)) older.push_back({md5Hex});
  }
  return older;
}

std::vector<OlderVersion> OlderVersionsKept(std::vector<OlderVersion> older,
                                            unsigned versionsKept) {
  older.resize(std::min(older.size(), OlderVersionsAllowed(versionsKept)));
  return older;
}
