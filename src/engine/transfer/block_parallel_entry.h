#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/transfer/stream_outcome.h"

class ParallelBz2Decoder;

// One large entry's stream, decoded block-parallel while its bytes arrive
// (ParallelBz2Decoder). It ends, fails and goes on after a reply that was no
// stream as a serially decoded one does. Its size counts: once that many
// bytes have come, a stream that has not ended is damaged (a damaged last
// block shows only then).
//
// Threading: one thread, the feeder, calls every member and destroys it; the
// output runs on that thread, from inside Decode and DeliverDecoded, with the
// decoded bytes in stream order. The decoder's workers only decode.
class BlockParallelEntry {
 public:
  // Takes the next decoded bytes; an outcome other than Accepted refuses
  // them and fails the entry with it.
  using Output = std::function<StreamOutcome(const char* data, std::size_t size)>;

  BlockParallelEntry(unsigned workers, std::int64_t size, Output output);
  ~BlockParallelEntry();
  BlockParallelEntry(const BlockParallelEntry&) = delete;
  BlockParallelEntry& operator=(const BlockParallelEntry&) = delete;

  // Takes the next bytes of the stream. After a reply that was no stream the
  // decoder starts afresh, for the stream's first byte to come later.
  EntryDecoded Decode(const char* data, std::size_t length);

  // Outputs what the workers have decoded so far, while no bytes arrive; an
  // output that fails here fails the next Decode.
  void DeliverDecoded();

  // The stream's bytes taken since the decoder started.
  std::int64_t BytesIn() const { return bytesIn_; }

 private:
  void StartDecoder();

  unsigned workers_;
  std::int64_t size_;
  Output output_;
  std::unique_ptr<ParallelBz2Decoder> decoder_;
  std::int64_t bytesIn_ = 0;
  // Why the output refused the decoded bytes: the decoder learns only that
  // it did, and its outcome, which Decode returns, comes later.
  StreamOutcome refusal_;
};
