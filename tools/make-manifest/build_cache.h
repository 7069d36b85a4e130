#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// An earlier content of a path, kept to make patches from (version_store.h).
struct OlderVersion {
  std::string md5Hex;
  std::uint64_t patchSize = 0;  // of its published .zpatch; 0: none (it would not be small enough)
};

// What the previous run published for one manifest path, so that an
// unchanged file is not compressed again.
struct CachedEntry {
  std::uint64_t size = 0;       // of the content when it was compressed
  std::int64_t modifiedNs = 0;  // modification time then, nanoseconds
  std::string md5Hex;
  std::string sha256Hex;  // empty for entries a cache of the first format recorded
  std::uint64_t compressedSize = 0;
  std::uint64_t zstdSize = 0;               // of the .zst; 0 when none was published
  double timestamp = 0.0;                   // as published in files.xml
  std::vector<OlderVersion> olderVersions;  // newest first
};

// Keyed by manifest path.
using BuildCache = std::map<std::string, CachedEntry>;

// Everything make-manifest keeps between runs for one published folder.
struct PublishedState {
  BuildCache files;
  std::uint64_t lastRelease = 0;  // the release number it last signed; 0: none
};

// The name of the cache file that earlier make-manifest versions kept inside
// the published folder, where anyone could fetch it.
inline constexpr const char* kBuildCacheName = ".make-manifest-cache";

// An absent file gives an empty state; a damaged one is reported as a warning
// and gives an empty state too (everything is compressed again).
PublishedState ReadBuildCache(const std::filesystem::path& file);

// Replaces the file in one step. Throws platform::Exception on failure.
void WriteBuildCache(const std::filesystem::path& file, const PublishedState& state);
