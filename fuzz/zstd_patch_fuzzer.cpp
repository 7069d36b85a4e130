// A patch and the old content it is applied to, mutated: the first byte picks
// the progress call that refuses (0 for none), the next two the reference's
// length, the reference follows and the patch is the rest. A patch whose
// output size is small enough is applied; progress must grow in steps of at
// most 8 MiB and end at the size, and an applied patch must give what
// libzstd's one-shot decoder gives with the same reference.

#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/zstd/zstd_patch.h"

namespace {

constexpr std::uint64_t kLargestOutput = std::uint64_t{16} * 1024 * 1024;
constexpr std::size_t kProgressStep = std::size_t{8} * 1024 * 1024;

struct FreeDecoder {
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

bool LibzstdGivesTheSame(std::string_view patch, std::string_view reference,
                         const std::vector<char>& output) {
  const std::unique_ptr<ZSTD_DCtx, FreeDecoder> decoder(ZSTD_createDCtx());
  if (!decoder) std::abort();
  ZSTD_DCtx_setParameter(decoder.get(), ZSTD_d_windowLogMax, ZSTD_WINDOWLOG_MAX);
  ZSTD_DCtx_refPrefix(decoder.get(), reference.data(), reference.size());
  std::vector<char> expected(output.size() + 1);
  const std::size_t made = ZSTD_decompressDCtx(decoder.get(), expected.data(), expected.size(),
                                               patch.data(), patch.size());
  return !ZSTD_isError(made) && made == output.size() &&
         std::equal(output.begin(), output.end(), expected.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t refuseAt = data[0];
  const std::size_t referenceSize = std::min<std::size_t>(data[1] | data[2] << 8, size - 3);
  const std::string_view reference(reinterpret_cast<const char*>(data) + 3, referenceSize);
  const std::string_view patch(reference.data() + referenceSize, size - 3 - referenceSize);

  const std::optional<std::uint64_t> outputSize = PatchOutputSize(patch);
  if (!outputSize || *outputSize > kLargestOutput) return 0;
  std::vector<char> output(*outputSize);
  std::vector<std::size_t> progress;
  const PatchStatus status = ApplyPatch(patch, reference, output, [&](std::size_t finalBytes) {
    const std::size_t previous = progress.empty() ? 0 : progress.back();
    if (finalBytes > output.size() || finalBytes - previous > kProgressStep) std::abort();
    if (!progress.empty() && finalBytes <= previous) std::abort();
    progress.push_back(finalBytes);
    return progress.size() != refuseAt;
  });
  if (status == PatchStatus::OutputRefused && progress.size() != refuseAt) std::abort();
  if (status == PatchStatus::Applied) {
    if (progress.empty() || progress.back() != output.size()) std::abort();
    if (!LibzstdGivesTheSame(patch, reference, output)) std::abort();
  }
  return 0;
}
