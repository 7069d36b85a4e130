/*
 * Decides whether a patch is possible and worthwhile, and writes it as a zstd frame that refers to
 * the old content. The size limit is applied while compressing, so an oversized patch is given up
 * early.
 */
#include "patch_maker.h"

#include <zstd.h>

#include <algorithm>
#include <bit>

#include "pending_file.h"
#include "platform/exception.h"
#include "zstd_frame.h"

bool IsPatchable(std::uint64_t oldSize, std::uint64_t newSize) {
  return newSize >= kSmallestPatchedFile && newSize <= kLargestPatchedFile &&
         oldSize <= kLargestPatchedFile;
}

int PatchWindowLog(std::uint64_t oldSize, std::uint64_t newSize) {
  // The bit width of n - 1 is the base-two logarithm rounded up: 3 MiB + 5 MiB gives 23, and one
  // byte more gives 24. The floor of 2 keeps the subtraction from wrapping for two empty contents.
  const int covering =
      static_cast<int>(std::bit_width(std::max<std::uint64_t>(oldSize + newSize, 2) - 1));
  const int smallest = ZSTD_cParam_getBounds(ZSTD_c_windowLog).lowerBound;
  return std::clamp(covering, smallest, kZstdPatchWindowLogMax);
}

std::uint64_t LargestUsefulPatch(std::uint64_t zstdSize) {
  // Strictly smaller than the share: size * 100 < zstdSize * percent.
  const std::uint64_t share = zstdSize * kPatchShareOfStreamPercent;
  // For 1000 bytes the share is 60000 and the result 599, since 600 * 100 would only equal it.
  return share == 0 ? 0 : (share - 1) / 100;
}

std::optional<std::uint64_t> MakePatch(std::string_view oldContent, std::string_view newContent,
                                       const std::filesystem::path& target,
                                       std::uint64_t largestSize, unsigned workers) {
  LAUNCHER_ASSERT(IsPatchable(oldContent.size(), newContent.size()));
  ZstdFrameSettings settings;
  settings.contentSize = newContent.size();
  settings.windowLog = PatchWindowLog(oldContent.size(), newContent.size());
  settings.longDistanceMatching = true;
  settings.workers = workers;
  settings.reference = oldContent;
  ZstdFrameCompressor compressor(settings);
  PendingFile patch(target);
  const bool small = compressor.Compress(newContent, true, [&](const char* data, std::size_t size) {
    patch.Write(data, size);
    return patch.Written() <= largestSize;
  });
  // Returning without Commit makes the PendingFile destructor delete the temporary file.
  if (!small) return std::nullopt;
  patch.Commit();
  return patch.Written();
}
