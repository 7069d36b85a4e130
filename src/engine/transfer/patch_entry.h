#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "engine/manifest/file_record.h"
#include "engine/transfer/stream_outcome.h"
#include "platform/root_folder.h"

// One entry that arrives as a patch against the content its file has now.
// The patch's bytes are kept in <target>.zpatch.spool.part as they arrive;
// once its whole size has come, it is applied to the target's content (both
// mapped, not read into memory), writing the entry's temporary file through
// a mapping. The writer then compares the digests as for every entry, so a
// patch applied to the wrong content fails like a damaged stream would.
//
// Threading: one thread, the feeder, calls every member.
class PatchEntry {
 public:
  // Hears every byte of the new content once, in order.
  using Digest = std::function<void(const char* data, std::size_t size)>;

  // `output` is the entry's open temporary file; it stays the caller's.
  PatchEntry(const platform::RootFolder& root, const File& entry, platform::PendingFile& output,
             Digest digest);
  ~PatchEntry();  // the spool goes with it
  PatchEntry(const PatchEntry&) = delete;
  PatchEntry& operator=(const PatchEntry&) = delete;

  // Takes the next bytes of the patch; the entry has ended once its size
  // has come and the patch has been applied. A patch that does not apply
  // (damaged, made for other content, or a full disk) fails as a
  // DecodeError or WriteFailed outcome.
  EntryDecoded Decode(const char* data, std::size_t length);
  std::int64_t BytesIn() const { return bytesIn_; }

 private:
  StreamOutcome Apply();

  const platform::RootFolder& root_;
  const File& entry_;
  platform::PendingFile& output_;
  Digest digest_;
  platform::PendingFile spool_;
  std::int64_t bytesIn_ = 0;
};
