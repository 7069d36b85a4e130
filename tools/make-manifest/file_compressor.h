#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "version_store.h"

struct CompressionJob {
  std::filesystem::path source;
  std::uint64_t size = 0;  // of the content as listed; the .zst frame pledges it
  std::optional<std::filesystem::path> bz2Target;   // none: no .bz2
  std::optional<std::filesystem::path> zstdTarget;  // none: no .zst
  unsigned zstdWorkers = 0;                         // libzstd's threads for the .zst
  const VersionStore* keepIn = nullptr;             // keeps a copy of the content there
  std::string sha256Hex;  // the digest the content had when listed; empty: not known yet
};

struct CompressedFile {
  std::string md5Hex;                // MD5 of the content, 32 lower-case hex digits
  std::string sha256Hex;             // SHA-256 of the content, 64 lower-case hex digits
  std::uint64_t compressedSize = 0;  // bytes of the .bz2 file; 0 when none was asked for
  std::uint64_t zstdSize = 0;        // bytes of the .zst file; 0 when none was asked for
};

// Reads the source once and writes from it what the job asks for, the .bz2
// file (one bzip2 stream, block size 9), the .zst file (one zstd frame, see
// zstd_frame.h) and the kept copy, digesting the content (MD5 and SHA-256) on
// the way; a job that asks for nothing digests only. Each output goes to a
// temporary file that replaces its target only when complete, so no target
// is ever half written. Throws platform::Exception when reading or writing
// fails or the content is not of the listed size or digest (it changed while
// being read). Safe to call from several threads for different targets.
CompressedFile CompressFile(const CompressionJob& job);
