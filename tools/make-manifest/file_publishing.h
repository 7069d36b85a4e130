#pragma once

#include <filesystem>

#include "build_cache.h"
#include "client_tree.h"
#include "older_versions.h"
#include "version_store.h"

// What the site holds besides the .bz2 files that every launcher reads.
struct SiteFormat {
  std::filesystem::path outputFolder;
  bool zstd = true;  // .zst files and patches
  unsigned versionsKept = kDefaultVersionsKept;
  const VersionStore* store = nullptr;
};

// Whether a file's content is kept in the store when it is published.
bool KeepsVersionOf(const SiteFormat& site, std::uint64_t size);

// Writes a new or changed file's .bz2 and .zst, keeps its content in the
// store when patches are made, and writes the patches to it from the older
// versions the path keeps. Returns the path's new cache entry, its timestamp
// still to be decided. libzstd compresses on `workers` threads of its own (0:
// on the calling one). Throws platform::Exception when a file cannot be read
// or written.
CachedEntry PublishChangedFile(const SourceFile& file, const CachedEntry* previous,
                               const SiteFormat& site, unsigned workers);
