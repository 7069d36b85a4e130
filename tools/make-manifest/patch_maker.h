#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/zstd/zstd_format.h"

// Files smaller than this get no patches: their .zst is small already.
inline constexpr std::uint64_t kSmallestPatchedFile = std::uint64_t{1} << 20;

// A patch is published only when it is smaller than this share of the
// file's .zst; a launcher fetches the .zst instead of a larger patch anyway.
inline constexpr std::uint64_t kPatchShareOfStreamPercent = 60;

// Whether a patch may turn content of oldSize bytes into content of newSize.
bool IsPatchable(std::uint64_t oldSize, std::uint64_t newSize);

// The smallest window log whose window covers the old and the new content,
// as a patch frame needs (at most kZstdPatchWindowLogMax).
int PatchWindowLog(std::uint64_t oldSize, std::uint64_t newSize);

// The largest patch worth publishing beside a .zst of zstdSize bytes.
std::uint64_t LargestUsefulPatch(std::uint64_t zstdSize);

// Writes the patch from oldContent to newContent (both patchable sizes) to
// target: one zstd frame compressed with the old content as reference
// prefix, long-distance matching on, on `workers` libzstd threads. Returns
// its size; nothing, and no file, when it would be larger than largestSize.
// Throws platform::Exception when it cannot be written.
std::optional<std::uint64_t> MakePatch(std::string_view oldContent, std::string_view newContent,
                                       const std::filesystem::path& target,
                                       std::uint64_t largestSize, unsigned workers);
