#include "engine/transfer/patch_entry.h"

#include <algorithm>
#include <utility>

#include "engine/zstd/zstd_format.h"
#include "engine/zstd/zstd_patch.h"
#include "platform/client_path.h"
#include "platform/mapped_file.h"
#include "platform/output_mapping.h"

namespace {

// Where the patch is kept until it has come whole.
constexpr const char* kSpoolSuffix = ".zpatch.spool.part";

StreamOutcome Damaged() {
  return {.step = StreamStep::DecodeError, .decoderResult = -4};
}

}  // namespace

PatchEntry::PatchEntry(const platform::RootFolder& root, const File& entry,
                       platform::PendingFile& output, Digest digest)
    : root_(root), entry_(entry), output_(output), digest_(std::move(digest)) {}

PatchEntry::~PatchEntry() = default;

EntryDecoded PatchEntry::Decode(const char* data, std::size_t length) {
  if (!spool_.IsOpen()) {
    spool_ = platform::PendingFile::Begin(root_, platform::ResolveClientPath({}, entry_.path),
                                          kSpoolSuffix);
    if (!spool_.IsOpen()) {
      return {.outcome = {.step = StreamStep::WriteFailed, .systemError = spool_.Error()}};
    }
  }
  const std::int64_t size = entry_.FetchSize();
  const auto taken = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(length), size - bytesIn_));
  if (spool_.Write(data, taken) != taken) {
    return {.outcome = {.step = StreamStep::WriteFailed,
                        .systemError = spool_.Error(),
                        .attempted = taken}};
  }
  bytesIn_ += static_cast<std::int64_t>(taken);
  if (bytesIn_ < size) return {.used = taken, .outcome = {}};
  const StreamOutcome applied = Apply();
  spool_.Abandon();
  return {.used = taken, .ended = applied.step == StreamStep::Accepted, .outcome = applied};
}

StreamOutcome PatchEntry::Apply() {
  const platform::MappedFile patch(spool_.Handle());
  const platform::FileHandle old =
      root_.OpenForReading(platform::ResolveClientPath({}, entry_.path));
  if (!old.IsOpen()) return Damaged();
  const platform::MappedFile reference(old);
  // No patch is published for a file above kLargestPatchedFile: one that
  // claims a larger output would only fill the disk before failing its digests.
  const std::optional<std::uint64_t> size = PatchOutputSize(patch.Bytes());
  if (!size || *size > kLargestPatchedFile) return Damaged();
  platform::OutputMapping output = platform::OutputMapping::Create(output_.Handle(), *size);
  if (!output.IsOpen()) return {.step = StreamStep::WriteFailed, .systemError = output.Error()};

  // The mapped pages of both files are handed back to the system at every
  // step of the output (a few megabytes), so that applying a patch to a
  // large file keeps little of either in the process's memory; the pages
  // the decoder reads again come back from the page cache.
  const std::span<char> bytes = output.Bytes();
  std::size_t digested = 0;
  const PatchStatus status =
      ApplyPatch(patch.Bytes(), reference.Bytes(), bytes, [&](std::size_t finalBytes) {
        digest_(bytes.data() + digested, finalBytes - digested);
        output.Release(digested, finalBytes - digested);
        reference.Release();
        digested = finalBytes;
        return true;
      });
  output.Close();
  return status == PatchStatus::Applied ? StreamOutcome{} : Damaged();
}
