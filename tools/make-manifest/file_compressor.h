#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct CompressedFile {
  std::string md5Hex;                // MD5 of the content, 32 lower-case hex digits
  std::string sha256Hex;             // SHA-256 of the content, 64 lower-case hex digits
  std::uint64_t compressedSize = 0;  // bytes of the .bz2 file
};

// Writes source as one bzip2 stream (block size 9) to target and digests the
// content (MD5 and SHA-256) in the same pass. The stream goes to a temporary file beside target
// that replaces target only when complete, so target is never half written.
// Throws platform::Exception when reading or writing fails. Safe to call from
// several threads for different targets.
CompressedFile CompressFile(const std::filesystem::path& source,
                            const std::filesystem::path& target);
