#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "build_cache.h"
#include "client_tree.h"
#include "older_versions.h"
#include "version_store.h"

// What the site holds besides the .bz2 streams that every launcher reads, and
// under which names.
struct SiteFormat {
  std::filesystem::path outputFolder;
  bool zstd = true;      // .zst streams and patches
  bool objects = false;  // a static site: every stream named by its content (site_files.h)
  unsigned versionsKept = kDefaultVersionsKept;
  const VersionStore* store = nullptr;
};

// Whether a file's content is kept in the store when it is published.
bool KeepsVersionOf(const SiteFormat& site, std::uint64_t size);

// Where a stream of a path's content lies: under the manifest path, or in a
// static site under the content's SHA-256.
std::filesystem::path StreamLocation(const SiteFormat& site, const std::string& manifestPath,
                                     const std::string& sha256Hex, std::string_view suffix);

// Writes a new or changed file's .bz2 and .zst under its path, keeps its
// content in the store when patches are made, and publishes its patches (see
// PublishPatches). Returns the path's new cache entry, its timestamp still to
// be decided. libzstd compresses on `workers` threads of its own (0: on the
// calling one). Throws platform::Exception when a file cannot be read or
// written.
CachedEntry PublishChangedFile(const SourceFile& file, const CachedEntry* previous,
                               const SiteFormat& site, unsigned workers);

// Gives a path's new entry, whose content the store keeps, the older versions
// the path keeps now and writes the patches from them to that content. In a
// static site a patch that exists already is kept as it is, its size read
// from the disk. Throws platform::Exception when a file cannot be read or
// written.
void PublishPatches(const std::string& manifestPath, const CachedEntry* previous,
                    CachedEntry& entry, const SiteFormat& site, unsigned workers);
