/*
 * Publishes changed files in three passes: it hashes them all, compresses the contents whose
 * objects are missing, then builds a cache entry for each file from its digests and the sizes
 * found on disk. The order matters, since an object's location derives from its SHA-256 and the
 * last pass measures objects the second one wrote. Index i means the same file in the changed
 * list, the digests and the entries. The launcher copy works from a finished entry, because it
 * checks the object against the recorded compressed size.
 */
#include "object_publishing.h"

#include <optional>
#include <set>
#include <string_view>

#include "compression_schedule.h"
#include "file_compressor.h"
#include "parallel_jobs.h"
#include "pending_file.h"
#include "platform/exception.h"
#include "platform/file.h"
#include "platform/mapped_file.h"
#include "site_files.h"
#include "system_failure.h"

namespace fs = std::filesystem;

namespace {

// An empty result means the object is there already; JobFor stores it as the target, and HasWork
// then counts nothing to do for it.
std::optional<fs::path> MissingObject(const SiteFormat& site, const std::string& sha256Hex,
                                      std::string_view suffix) {
  fs::path location = ObjectLocation(site.outputFolder, sha256Hex, suffix);
  if (platform::FileExists(location)) return std::nullopt;
  return location;
}

// What a content still needs: the objects the site lacks, and its copy in the
// store when that is kept and not there yet.
CompressionJob JobFor(const SourceFile& file, const CompressedFile& digests,
                      const SiteFormat& site) {
  CompressionJob job;
  job.source = file.location;
  job.size = file.size;
  job.sha256Hex = digests.sha256Hex;
  job.bz2Target = MissingObject(site, digests.sha256Hex, kBz2Suffix);
  if (site.zstd) job.zstdTarget = MissingObject(site, digests.sha256Hex, kZstdSuffix);
  // The size test comes first, so the store pointer is followed only for sizes that KeepsVersionOf
  // accepts.
  if (KeepsVersionOf(site, file.size) && !site.store->Holds(digests.md5Hex)) {
    job.keepIn = site.store;
  }
  return job;
}

bool HasWork(const CompressionJob& job) {
  return job.bz2Target || job.zstdTarget || job.keepIn != nullptr;
}

void CreateFolderOf(const fs::path& file) {
  if (const int error = platform::CreateFolders(file.parent_path()); error != 0) {
    ThrowSystemFailure("cannot create", file.parent_path(), error);
  }
}

// Compresses each content that the site or the store lacks once, whichever
// paths hold it, so that no object is written twice.
void CompressMissing(const std::vector<const SourceFile*>& changed,
                     const std::vector<CompressedFile>& digests, unsigned threads,
                     const SiteFormat& site) {
  std::vector<CompressionJob> jobs;
  std::vector<std::uint64_t> sizes;
  std::set<std::string> planned;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    // Paths with equal content share a SHA-256, so for digests A, B, A the third file is skipped
    // here. Its objects would still look missing at this point, because no compression has
    // started, and two jobs would get the same target.
    if (!planned.insert(digests[i].sha256Hex).second) continue;
    CompressionJob job = JobFor(*changed[i], digests[i], site);
    if (!HasWork(job)) continue;
    // Folders and store are created in this loop, on one thread, before any job runs.
    if (job.bz2Target) CreateFolderOf(*job.bz2Target);
    if (job.zstdTarget) CreateFolderOf(*job.zstdTarget);
    if (job.keepIn != nullptr) site.store->Create();
    sizes.push_back(job.size);
    jobs.push_back(std::move(job));
  }
  // Both vectors were filled in step, so index i names one job and its size; jobs no longer grows,
  // so its elements stay in place.
  CompressBySize(sizes, threads, [&](std::size_t i, unsigned workers) {
    jobs[i].zstdWorkers = workers;
    CompressFile(jobs[i]);
  });
}

}  // namespace

std::vector<CachedEntry> PublishObjects(const std::vector<const SourceFile*>& changed,
                                        unsigned threads, const SiteFormat& site,
                                        const BuildCache& published) {
  // The digests first: they name the objects.
  std::vector<CompressedFile> digests(changed.size());
  // With no targets and no store set, the call is wanted for its digests alone. Each job writes
  // only its own slot, so no lock is needed.
  RunInParallel(changed.size(), threads, [&](std::size_t i) {
    CompressionJob digestOnly;
    digestOnly.source = changed[i]->location;
    digestOnly.size = changed[i]->size;
    digests[i] = CompressFile(digestOnly);
  });
  CompressMissing(changed, digests, threads, site);

  std::vector<CachedEntry> entries(changed.size());
  for (std::size_t i = 0; i < changed.size(); ++i) {
    const SourceFile& file = *changed[i];
    CachedEntry& entry = entries[i];
    entry.size = file.size;
    entry.modifiedNs = file.modifiedNs;
    entry.md5Hex = digests[i].md5Hex;
    entry.sha256Hex = digests[i].sha256Hex;
    // Read from the disk because this file may have had no job: its content may come from an
    // earlier run or from another path.
    entry.compressedSize =
        SizeOnDisk(ObjectLocation(site.outputFolder, entry.sha256Hex, kBz2Suffix));
    if (site.zstd) {
      entry.zstdSize = SizeOnDisk(ObjectLocation(site.outputFolder, entry.sha256Hex, kZstdSuffix));
    }
    if (KeepsVersionOf(site, file.size)) {
      // A path that is new in this run has no earlier entry, which PublishPatches receives as
      // null.
      const auto previous = published.find(file.manifestPath);
      PublishPatches(file.manifestPath, previous == published.end() ? nullptr : &previous->second,
                     entry, site, threads);
    }
  }
  return entries;
}

void CopyLauncherBz2(const SiteFormat& site, const std::string& manifestPath,
                     const CachedEntry& launcher) {
  const fs::path object = ObjectLocation(site.outputFolder, launcher.sha256Hex, kBz2Suffix);
  const platform::MappedFile stream(object);
  // Checked before the PendingFile exists, so a mismatch throws with the copy already on the site
  // untouched.
  if (stream.Bytes().size() != launcher.compressedSize) {
    throw platform::Exception("cannot read " + object.string());
  }
  PendingFile copy(CompressedLocation(site.outputFolder, manifestPath));
  copy.Write(stream.Bytes().data(), stream.Bytes().size());
  copy.Commit();
}
