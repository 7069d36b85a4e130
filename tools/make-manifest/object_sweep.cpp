/*
 * Works out which objects a static site must still hold and deletes the rest. RecordRelease puts
 * the new release at the front of the record, cuts the tail, and returns the union of the names
 * left, which is the set RemoveObjectsNotKept expects. An empty optional must not be turned into
 * an empty set on the way, since that would mark every object for removal.
 */
#include "object_sweep.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/file.h"
#include "release_record.h"
#include "report.h"
#include "site_files.h"

namespace fs = std::filesystem;

namespace {

ObjectNames ReferencedObjects(const BuildCache& entries) {
  ObjectNames names;
  for (const auto& [path, entry] : entries) {
    names.insert(ObjectName(entry.sha256Hex, kBz2Suffix));
    // A size of 0 means that no such object was published, so its name must not be listed.
    if (entry.zstdSize != 0) names.insert(ObjectName(entry.sha256Hex, kZstdSuffix));
    for (const OlderVersion& version : entry.olderVersions) {
      if (version.patchSize != 0) {
        names.insert(ObjectName(entry.sha256Hex, PatchSuffix(version.md5Hex)));
      }
    }
  }
  return names;
}

void Remove(const fs::path& location) {
  std::error_code error;
  // A file that is already gone gives false without an error, and is no cause for a warning.
  if (!fs::remove(location, error) && error) {
    ReportWarning("cannot remove " + location.string() + ": " + error.message());
  }
}

void RemoveIfEmpty(const fs::path& folder) {
  std::error_code error;
  if (fs::is_empty(folder, error) && !error) Remove(folder);
}

// Collects the paths before the caller deletes anything, so no folder changes while it is being
// iterated. After an error the entries found so far are still returned.
std::vector<fs::path> Listing(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    entries.push_back(entry->path());
  }
  if (error) ReportWarning("cannot list " + folder.string() + ": " + error.message());
  return entries;
}

}  // namespace

std::optional<ObjectNames> RecordRelease(const SiteFormat& site, const BuildCache& next,
                                         const fs::path& recordFile, unsigned releasesKept) {
  if (!site.objects && !platform::DirectoryExists(site.outputFolder / kObjectsFolder)) {
    Remove(recordFile);
    return std::nullopt;
  }
  const std::optional<ReleaseRecord> earlier = ReadReleaseRecord(recordFile);
  // A path-named site adds an empty release, which still takes a place: with three kept, A, B, C
  // becomes empty, A, B, so old objects age out run by run.
  ReleaseRecord releases = {site.objects ? ReferencedObjects(next) : ObjectNames()};
  if (earlier) releases.insert(releases.end(), earlier->begin(), earlier->end());
  // The minimum makes this only ever shorten the record; a plain resize could pad it with empty
  // releases.
  releases.resize(std::min<std::size_t>(releases.size(), releasesKept));
  WriteReleaseRecord(recordFile, releases);
  // The new record is already written, so the next run has an earlier release to build on.
  if (!earlier) return std::nullopt;
  ObjectNames kept;
  for (const ObjectNames& release : releases) kept.insert(release.begin(), release.end());
  return kept;
}

void RemoveObjectsNotKept(const SiteFormat& site, const ObjectNames& kept,
                          const fs::path& recordFile) {
  const fs::path objects = site.outputFolder / kObjectsFolder;
  if (!platform::DirectoryExists(objects)) {
    Remove(recordFile);
    return;
  }
  for (const fs::path& folder : Listing(objects)) {
    const std::string folderName = folder.filename().string();
    if (!IsObjectFolderName(folderName)) continue;
    for (const fs::path& file : Listing(folder)) {
      const std::string name = file.filename().string();
      if (IsObjectName(folderName, name) && !kept.contains(folderName + "/" + name)) Remove(file);
    }
    RemoveIfEmpty(folder);
  }
  RemoveIfEmpty(objects);
  // While anything remains in the objects folder the record stays, so a later run can go on
  // removing.
  if (!platform::DirectoryExists(objects)) Remove(recordFile);
}
