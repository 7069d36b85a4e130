/*
 * Publishes one client file at a time. PublishChangedFile reads the source once for its .bz2, its
 * .zst and the copy in the version store. It then hands the new entry to PublishPatches, which
 * works from the store alone: the new content and the older ones are mapped from there by MD5. The
 * entry must therefore carry its digests and its .zst size before patches are made.
 */
#include "file_publishing.h"

#include "file_compressor.h"
#include "patch_maker.h"
#include "platform/exception.h"
#include "platform/file.h"
#include "platform/mapped_file.h"
#include "site_files.h"

namespace {

// A kept content, mapped; it is never empty (IsKeptAsVersion).
std::string_view KeptContent(const platform::MappedFile& mapped,
                             const std::filesystem::path& location) {
  if (mapped.Bytes().empty()) throw platform::Exception("cannot read " + location.string());
  return mapped.Bytes();
}

}  // namespace

// With versionsKept at 1 just the current content counts, so there would be no older version to
// patch from and no copy is kept.
bool KeepsVersionOf(const SiteFormat& site, std::uint64_t size) {
  return site.zstd && site.versionsKept > 1 && IsKeptAsVersion(size);
}

std::filesystem::path StreamLocation(const SiteFormat& site, const std::string& manifestPath,
                                     const std::string& sha256Hex, std::string_view suffix) {
  return site.objects ? ObjectLocation(site.outputFolder, sha256Hex, suffix)
                      : PathNamedLocation(site.outputFolder, manifestPath, suffix);
}

CachedEntry PublishChangedFile(const SourceFile& file, const CachedEntry* previous,
                               const SiteFormat& site, unsigned workers) {
  CompressionJob job;
  job.source = file.location;
  job.size = file.size;
  // These are path names whatever site.objects says; BuildManifest sends a static site through
  // PublishObjects instead.
  job.bz2Target = CompressedLocation(site.outputFolder, file.manifestPath);
  if (site.zstd) {
    job.zstdTarget = ZstdLocation(site.outputFolder, file.manifestPath);
    job.zstdWorkers = workers;
  }
  if (KeepsVersionOf(site, file.size)) job.keepIn = site.store;
  const CompressedFile compressed = CompressFile(job);
  CachedEntry entry;
  entry.size = file.size;
  entry.modifiedNs = file.modifiedNs;
  entry.md5Hex = compressed.md5Hex;
  entry.sha256Hex = compressed.sha256Hex;
  entry.compressedSize = compressed.compressedSize;
  entry.zstdSize = compressed.zstdSize;
  // Without a kept copy the entry leaves with no older versions, even if previous had some.
  if (job.keepIn != nullptr) PublishPatches(file.manifestPath, previous, entry, site, workers);
  return entry;
}

void PublishPatches(const std::string& manifestPath, const CachedEntry* previous,
                    CachedEntry& entry, const SiteFormat& site, unsigned workers) {
  entry.olderVersions =
      OlderVersionsAfterChange(previous, entry.md5Hex, site.versionsKept, *site.store);
  const std::filesystem::path currentLocation = site.store->Location(entry.md5Hex);
  const platform::MappedFile currentContent(currentLocation);
  const std::string_view newContent = KeptContent(currentContent, currentLocation);
  for (OlderVersion& version : entry.olderVersions) {
    const std::filesystem::path target =
        StreamLocation(site, manifestPath, entry.sha256Hex, PatchSuffix(version.md5Hex));
    // A static name holds the SHA-256 of the new content and the MD5 of the old one, so a file
    // found there is this very patch. A path-named patch may still lead to the previous content
    // and is made again.
    if (site.objects && platform::FileExists(target)) {
      version.patchSize = SizeOnDisk(target);
      continue;
    }
    const std::filesystem::path oldLocation = site.store->Location(version.md5Hex);
    const platform::MappedFile oldContent(oldLocation);
    const std::string_view oldBytes = KeptContent(oldContent, oldLocation);
    if (!IsPatchable(oldBytes.size(), newContent.size())) continue;
    // No patch is recorded as size 0, which ManifestText leaves out of the manifest.
    version.patchSize =
        MakePatch(oldBytes, newContent, target, LargestUsefulPatch(entry.zstdSize), workers)
            .value_or(0);
  }
}
