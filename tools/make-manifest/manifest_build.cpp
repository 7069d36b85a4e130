/*
 * Runs a whole build: it checks the folders, the key and the launcher, lists the client files, and
 * sorts them into unchanged ones, whose cache entries are carried over, and changed ones, which
 * are published again. Both kinds end up in one new cache map, from which the manifest, the
 * clean-up and the next run's cache are all derived. The order protects a live site: streams are
 * written first, then the signature and files.xml, and files no longer needed are removed after
 * that. Compression runs on several threads; the rest of the control flow here is sequential.
 */
#include "manifest_build.h"

#include <algorithm>
#include <vector>

#include "build_cache.h"
#include "cache_location.h"
#include "client_tree.h"
#include "compression_schedule.h"
#include "file_compressor.h"
#include "file_publishing.h"
#include "launcher_check.h"
#include "manifest_writer.h"
#include "object_publishing.h"
#include "object_sweep.h"
#include "platform/exception.h"
#include "platform/file.h"
#include "published_timestamp.h"
#include "release_signing.h"
#include "report.h"
#include "site_files.h"
#include "stale_files.h"
#include "system_failure.h"

namespace {

namespace fs = std::filesystem;

// Compares whole path components, not characters: /srv/site/cache lies inside /srv/site because
// the outer path runs out first, while /srv/site2 does not. weakly_canonical resolves links and
// dots and accepts paths that do not exist yet, such as an output folder before the first run.
bool IsSameOrInside(const fs::path& inner, const fs::path& outer) {
  const fs::path a = fs::weakly_canonical(inner);
  const fs::path b = fs::weakly_canonical(outer);
  return std::mismatch(b.begin(), b.end(), a.begin(), a.end()).first == b.end();
}

// files is sorted by manifest path.
void WarnAboutUnknownPaths(const std::set<std::string>& listed,
                           const std::vector<SourceFile>& files, const std::string& listName) {
  for (const std::string& path : listed) {
    if (!std::ranges::binary_search(files, path, {}, &SourceFile::manifestPath)) {
      ReportWarning("the " + listName + " list names " + path + ", which is not a client file");
    }
  }
}

// The launcher's own file, taken out of the ordinary files when it lies
// among them: it is published as the self entry only.
SourceFile TakeLauncher(const fs::path& launcher, std::vector<SourceFile>& files) {
  // The launcher goes by its bare file name, and the match below is made on that path, not on the
  // file's location. A client file at the top level with the same name is therefore dropped too,
  // which keeps the paths unique as keys of the cache. Erasing keeps the order that the binary
  // search in WarnAboutUnknownPaths needs.
  SourceFile self = DescribeFile(launcher, launcher.filename().string());
  const auto same = std::ranges::find(files, self.manifestPath, &SourceFile::manifestPath);
  if (same != files.end()) {
    ReportWarning(self.manifestPath + " is the launcher: published as the self entry only");
    files.erase(same);
  }
  return self;
}

// Unchanged since the previous run, and the files then written for it are
// still there where this site has them: its .bz2, and its .zst and patches
// when zstd is published. A static site names them by the content's SHA-256.
bool IsUnchanged(const SourceFile& file, const BuildCache& published, const SiteFormat& site) {
  // Content is not read here: the same size and modification time count as the same content.
  const auto previous = published.find(file.manifestPath);
  if (previous == published.end() || previous->second.size != file.size ||
      previous->second.modifiedNs != file.modifiedNs) {
    return false;
  }
  const CachedEntry& entry = previous->second;
  // Without the digest the object's name cannot be formed, so the file is published again.
  if (site.objects && entry.sha256Hex.empty()) return false;
  // A missing file gives an error and a cut-off one a different size; either makes the client file
  // count as changed, so its outputs are written anew.
  const auto hasSize = [&](std::string_view suffix, std::uint64_t size) {
    std::error_code error;
    const auto actual =
        fs::file_size(StreamLocation(site, file.manifestPath, entry.sha256Hex, suffix), error);
    return !error && actual == size;
  };
  if (!hasSize(kBz2Suffix, entry.compressedSize)) return false;
  if (!site.zstd) return true;
  // A size of 0 means the last run published no .zst, so turning zstd on republishes such files. A
  // patch size of 0 means there is no patch file to look for.
  return entry.zstdSize != 0 && hasSize(kZstdSuffix, entry.zstdSize) &&
         std::ranges::all_of(entry.olderVersions, [&](const OlderVersion& version) {
           return version.patchSize == 0 || hasSize(PatchSuffix(version.md5Hex), version.patchSize);
         });
}

// What an unchanged file keeps of its cache entry.
CachedEntry UnchangedEntry(const CachedEntry& published, const SiteFormat& site) {
  CachedEntry entry = published;
  if (site.zstd) {
    entry.olderVersions = OlderVersionsKept(std::move(entry.olderVersions), site.versionsKept);
  } else {
    // Zero keeps zsize out of the manifest, and makes IsUnchanged reject the entry once zstd is
    // turned on again.
    entry.zstdSize = 0;
    entry.olderVersions.clear();
  }
  return entry;
}

// Collects the parent folders in a set, so that many files in one folder lead to one creation.
// This is done before the threads start writing.
void CreateFoldersFor(const std::vector<const SourceFile*>& files, const fs::path& output) {
  std::set<fs::path> folders;
  for (const SourceFile* file : files) {
    folders.insert(CompressedLocation(output, file->manifestPath).parent_path());
  }
  for (const fs::path& folder : folders) {
    if (const int error = platform::CreateFolders(folder); error != 0) {
      ThrowSystemFailure("cannot create", folder, error);
    }
  }
}

// Publishes the changed files under their paths on the given number of
// threads. Returns their entries in the order given.
std::vector<CachedEntry> PublishPathNamed(const std::vector<const SourceFile*>& changed,
                                          unsigned jobs, const SiteFormat& site,
                                          const BuildCache& published) {
  CreateFoldersFor(changed, site.outputFolder);
  // The store's folder is created just when at least one changed file will put its content there.
  if (std::ranges::any_of(
          changed, [&](const SourceFile* file) { return KeepsVersionOf(site, file->size); })) {
    site.store->Create();
  }
  // Sized in full before the threads start: each call fills the slot of its own index, so the
  // results need no lock and keep the order of changed. The published map is just read meanwhile,
  // so the pointer to a previous entry stays valid.
  std::vector<CachedEntry> entries(changed.size());
  std::vector<std::uint64_t> sizes(changed.size());
  std::ranges::transform(changed, sizes.begin(), [](const SourceFile* file) { return file->size; });
  CompressBySize(sizes, jobs, [&](std::size_t i, unsigned workers) {
    const auto previous = published.find(changed[i]->manifestPath);
    entries[i] = PublishChangedFile(
        *changed[i], previous == published.end() ? nullptr : &previous->second, site, workers);
  });
  return entries;
}

// Publishes the changed files on the given number of threads and records them in next.
void PublishChanged(const std::vector<const SourceFile*>& changed, unsigned jobs,
                    const SiteFormat& site, const BuildCache& published, BuildCache& next) {
  // Both ways return one entry per changed file in the same order, which the loop below relies on
  // when it pairs them by index.
  std::vector<CachedEntry> entries = site.objects
                                         ? PublishObjects(changed, jobs, site, published)
                                         : PublishPathNamed(changed, jobs, site, published);
  // Taken once from the previous run's entries, so the timestamps given in this loop do not
  // influence each other through it.
  const double newestPublished = NewestTimestamp(published);
  for (std::size_t i = 0; i < changed.size(); ++i) {
    const SourceFile& file = *changed[i];
    entries[i].timestamp = PublishedTimestamp(file, entries[i].md5Hex, published, newestPublished);
    next[file.manifestPath] = std::move(entries[i]);
  }
}

// The contents the store must keep for the next run: every path's older
// versions, and its current content when that is kept.
std::set<std::string> KeptContents(const BuildCache& next, const SiteFormat& site) {
  // Contents are named by MD5, so one shared by two paths appears once and stays as long as either
  // path needs it.
  std::set<std::string> kept;
  for (const auto& [path, entry] : next) {
    if (KeepsVersionOf(site, entry.size)) kept.insert(entry.md5Hex);
    for (const OlderVersion& version : entry.olderVersions) kept.insert(version.md5Hex);
  }
  return kept;
}

// The SHA-256 of a file's content, for an unchanged file that a cache of the
// first format recorded without one.
std::string ContentSha256(const SourceFile& file) {
  // With no targets and no store set, CompressFile just reads and digests. The size is still
  // checked, so a file that changes while being read makes it throw.
  CompressionJob digestOnly;
  digestOnly.source = file.location;
  digestOnly.size = file.size;
  return CompressFile(digestOnly).sha256Hex;
}

void WriteOrFail(const fs::path& file, const std::string& bytes) {
  if (const int error = platform::WriteFileAtomically(file, bytes); error != 0) {
    ThrowSystemFailure("cannot write", file, error);
  }
}

std::string ManifestText(const BuildSettings& settings, const std::optional<SourceFile>& launcher,
                         const std::vector<SourceFile>& files, const BuildCache& next) {
  const auto entryOf = [&](const SourceFile& file) {
    // at() throws when a path has no entry, so every file and the launcher must be in next before
    // the manifest is rendered.
    const CachedEntry& entry = next.at(file.manifestPath);
    std::vector<PublishedPatch> patches;
    for (const OlderVersion& version : entry.olderVersions) {
      // Size 0 marks an older version without a patch; it stays in the cache but is not offered to
      // launchers.
      if (version.patchSize != 0) patches.push_back({version.md5Hex, version.patchSize});
    }
    return ManifestEntry{file.manifestPath,
                         entry.md5Hex,
                         entry.sha256Hex,
                         entry.compressedSize,
                         entry.zstdSize,
                         std::move(patches),
                         entry.timestamp,
                         settings.critical.contains(file.manifestPath),
                         settings.once.contains(file.manifestPath)};
  };
  std::optional<ManifestEntry> self;
  if (launcher) self = entryOf(*launcher);
  std::vector<ManifestEntry> entries;
  entries.reserve(files.size());
  for (const SourceFile& file : files) entries.push_back(entryOf(file));
  std::optional<std::string> objectsFolder;
  if (settings.objects) objectsFolder = kObjectsFolder;
  return RenderManifest(self, entries, objectsFolder);
}

// The signature, then files.xml, each replaced in one step; an unsigned
// release removes the signature after (one left from a signed run no longer
// matches). A launcher that fetches the pair in between finds the signature
// not matching its manifest and fetches both again.
void PublishManifest(const fs::path& output, const std::string& manifest,
                     const std::optional<std::string>& signature) {
  const fs::path signatureFile = output / kSignatureName;
  if (signature) WriteOrFail(signatureFile, *signature);
  WriteOrFail(output / "files.xml", manifest);
  if (signature) return;
  std::error_code error;
  // A signature that does not exist is no error for fs::remove, so unsigned runs can follow each
  // other.
  fs::remove(signatureFile, error);
  if (error) ThrowSystemFailure("cannot remove", signatureFile, error.value());
}

}  // namespace

BuildSummary BuildManifest(const BuildSettings& settings) {
  const fs::path& output = settings.outputFolder;
  // Otherwise the published streams would be listed as client files by the next run.
  if (IsSameOrInside(output, settings.clientFolder)) {
    throw platform::Exception("the output folder must lie outside the client folder");
  }
  const VersionStore store = VersionStore::Beside(settings.cacheFile);
  if (IsSameOrInside(settings.cacheFile, output)) {
    throw platform::Exception("the cache file must lie outside the output folder");
  }
  if (IsSameOrInside(store.Folder(), output)) {
    throw platform::Exception("the versions kept beside the cache file (" +
                              store.Folder().string() + ") must lie outside the output folder");
  }
  const fs::path releaseRecord = ReleaseRecordBeside(settings.cacheFile);
  if (IsSameOrInside(releaseRecord, output)) {
    throw platform::Exception("the releases recorded beside the cache file (" +
                              releaseRecord.string() + ") must lie outside the output folder");
  }
  const SiteFormat site{output, settings.zstd, settings.objects, settings.versionsKept, &store};
  // The key is read and the launcher checked before any folder is created, so a bad key or
  // launcher stops the run with the site untouched.
  std::optional<MinisignSecretKey> signingKey;
  if (settings.secretKey) signingKey = ReadSecretKey(*settings.secretKey);
  if (settings.launcher) {
    std::optional<MinisignPublicKey> signingHalf;
    if (signingKey) signingHalf = PublicHalf(*signingKey);
    CheckPublishedLauncher(*settings.launcher, settings.allowUnconfigured, signingHalf);
  }
  std::vector<SourceFile> files = ListClientFiles(settings.clientFolder);
  std::optional<SourceFile> launcher;
  if (settings.launcher) launcher = TakeLauncher(*settings.launcher, files);
  // The launcher has already been taken out of files, so a list that names it gets this warning;
  // its self entry has no critical or once mark.
  WarnAboutUnknownPaths(settings.critical, files, "critical");
  WarnAboutUnknownPaths(settings.once, files, "once");

  if (const int error = platform::CreateFolders(output); error != 0) {
    ThrowSystemFailure("cannot create", output, error);
  }
  if (const int error = platform::CreateFolders(settings.cacheFile.parent_path()); error != 0) {
    ThrowSystemFailure("cannot create", settings.cacheFile.parent_path(), error);
  }
  // Must come before the cache is read, so that a cache moved to its new place is found there.
  MoveCacheOutOfOutput(output, settings.cacheFile);
  const PublishedState previous = ReadBuildCache(settings.cacheFile);
  const BuildCache& published = previous.files;

  PublishedState state{{}, previous.lastRelease};
  // An alias into state: filling next also fills what WriteBuildCache stores at the end.
  BuildCache& next = state.files;
  // Points into files and launcher, so neither may be changed or resized from here on.
  std::vector<const SourceFile*> changed;
  const auto sort = [&](const SourceFile& file) {
    if (!IsUnchanged(file, published, site)) {
      changed.push_back(&file);
      return;
    }
    CachedEntry& entry = next[file.manifestPath] =
        UnchangedEntry(published.at(file.manifestPath), site);
    // Reached by path-named sites: for a static site, IsUnchanged has already turned down entries
    // without this digest.
    if (entry.sha256Hex.empty()) entry.sha256Hex = ContentSha256(file);
  };
  if (launcher) sort(*launcher);
  std::ranges::for_each(files, sort);
  PublishChanged(changed, settings.jobs, site, published, next);
  std::optional<std::string> launcherPath;
  if (launcher) launcherPath = launcher->manifestPath;
  if (launcher && site.objects) CopyLauncherBz2(site, *launcherPath, next.at(*launcherPath));

  // This exact text is both signed and written; changing it between the two steps would make the
  // signature fail.
  const std::string manifest = ManifestText(settings, launcher, files, next);
  std::optional<std::string> signature;
  BuildSummary summary;
  if (signingKey) {
    // One more than the higher of two records: with 7 in the cache and 9 in the published
    // signature, the next release is 10. A lost cache therefore does not restart the numbering
    // while the signature is still there. An unsigned run carries the cached number over
    // unchanged.
    state.lastRelease =
        std::max(previous.lastRelease, PublishedRelease(output / kSignatureName)) + 1;
    signature = SignRelease(*signingKey, manifest, state.lastRelease, settings.expiresDays);
    summary.release = state.lastRelease;
  }
  const std::optional<ObjectNames> keptObjects =
      RecordRelease(site, next, releaseRecord, settings.releasesKept);
  // The new manifest goes live before the files it no longer names disappear.
  PublishManifest(output, manifest, signature);
  summary.removed = RemoveUnneededFiles(site, published, next, launcherPath);
  // Written after the manifest is live. If the run fails earlier, the cache still describes the
  // previous release, so the next run finds the changed files again.
  WriteBuildCache(settings.cacheFile, state);
  // The store is trimmed after the new cache is written, because the old cache may name versions
  // that are dropped here. Trimming first and then failing would leave a cache that lists contents
  // the store no longer has.
  store.KeepOnly(KeptContents(next, site));
  if (keptObjects) RemoveObjectsNotKept(site, *keptObjects, releaseRecord);

  summary.files = next.size();
  // Counts the launcher too when it was published again, as the line above counts its entry.
  summary.recompressed = changed.size();
  for (const auto& [path, entry] : next) summary.bytes += entry.compressedSize;
  return summary;
}
