#include "engine/zstd/zstd_patch.h"

// ZSTD_d_stableOutBuffer and ZSTD_getFrameHeader are in libzstd's
// experimental part; both the shared and the static library export it.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <algorithm>

#include "engine/zstd/zstd_decoder_handle.h"
#include "engine/zstd/zstd_format.h"
#include "platform/exception.h"

namespace {

// progress hears of the output at least this often.
constexpr std::size_t kProgressStep = std::size_t{8} * 1024 * 1024;
// The most one block decodes into, and the fewest patch bytes one takes (a
// three-byte block header and the one byte a run-length block repeats).
constexpr std::size_t kLargestBlockOutput = ZSTD_BLOCKSIZE_MAX;
constexpr std::size_t kSmallestBlockInput = 4;

// How many patch bytes the next call may read so that its output stays
// within `room` bytes: it may finish a block begun in an earlier call and
// decode every whole block among the new bytes. Room for two blocks at least.
std::size_t StepWithin(std::size_t room) {
  return (room / kLargestBlockOutput - 1) * kSmallestBlockInput;
}

}  // namespace

std::optional<std::uint64_t> PatchOutputSize(std::string_view patch) {
  ZSTD_frameHeader header;
  if (ZSTD_getFrameHeader(&header, patch.data(), patch.size()) != 0) return std::nullopt;
  if (header.frameType != ZSTD_frame || header.frameContentSize == ZSTD_CONTENTSIZE_UNKNOWN ||
      header.windowSize > (std::uint64_t{1} << kZstdPatchWindowLogMax)) {
    return std::nullopt;
  }
  return header.frameContentSize;
}

PatchStatus ApplyPatch(std::string_view patch, std::string_view reference, std::span<char> output,
                       const std::function<bool(std::size_t finalBytes)>& progress) {
  if (PatchOutputSize(patch) != output.size()) return PatchStatus::Damaged;
  const ZstdDecoderHandle decoder = MakeZstdDecoder(kZstdPatchWindowLogMax);
  LAUNCHER_ASSERT(!ZSTD_isError(ZSTD_DCtx_setParameter(decoder.get(), ZSTD_d_stableOutBuffer, 1)));
  LAUNCHER_ASSERT(
      !ZSTD_isError(ZSTD_DCtx_refPrefix(decoder.get(), reference.data(), reference.size())));

  // With a stable output buffer libzstd decodes straight into the output and
  // reads its window there, so the buffer is the same in every call.
  char noOutput = 0;
  ZSTD_outBuffer out{output.empty() ? &noOutput : output.data(), output.size(), 0};
  ZSTD_inBuffer in{patch.data(), 0, 0};
  std::size_t reported = 0;
  bool anyReported = false;
  const auto report = [&] {
    reported = out.pos;
    anyReported = true;
    return progress(reported);
  };
  while (true) {
    // A stable output buffer cannot be handed over in pieces, so the patch is:
    // a few bytes a call keep each call's output within the room left.
    std::size_t room = kProgressStep - (out.pos - reported);
    if (room < 2 * kLargestBlockOutput) {
      if (!report()) return PatchStatus::OutputRefused;
      room = kProgressStep;
    }
    in.size = std::min(patch.size(), in.pos + StepWithin(room));
    const std::size_t next = ZSTD_decompressStream(decoder.get(), &out, &in);
    if (ZSTD_isError(next)) return PatchStatus::Damaged;
    if (next == 0) break;
    if (in.pos == patch.size()) return PatchStatus::Damaged;  // cut inside the frame
  }
  if (out.pos != output.size() || in.pos != patch.size()) return PatchStatus::Damaged;
  if ((!anyReported || reported != out.pos) && !report()) return PatchStatus::OutputRefused;
  return PatchStatus::Applied;
}
