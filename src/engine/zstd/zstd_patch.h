#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

// A patch turns a file's old content into its new one: a single zstd frame
// compressed with the old content as its reference prefix (zstd's
// "patch-from"), its window up to 2^kZstdPatchWindowLogMax, and the new
// content's size in its header.

// The size of the content a patch makes, from its frame header. Nothing when
// the bytes do not start with a complete zstd frame header that names its
// content size, or when its window is beyond kZstdPatchWindowLogMax.
std::optional<std::uint64_t> PatchOutputSize(std::string_view patch);

enum class PatchStatus {
  Applied,        // the frame decoded whole, filled the output exactly, nothing after it
  Damaged,        // anything else: a cut, damaged or over-long frame, bytes after it
  OutputRefused,  // progress returned false
};

// Applies a whole patch to `reference` (the old content, usually a mapped
// file), writing the new content into `output`, whose size is
// PatchOutputSize(patch). The output is the decoder's window, so decoding
// allocates no window of its own whatever the patch's size. `progress` hears
// how many bytes of the output are final, in order, after every step of at
// most 8 MiB and at the end, so that the caller can digest them and let the
// system take written pages out of memory; false from it stops the decoding.
PatchStatus ApplyPatch(std::string_view patch, std::string_view reference, std::span<char> output,
                       const std::function<bool(std::size_t finalBytes)>& progress);
