#include "engine/transfer/block_parallel_entry.h"

#include <bzlib.h>

#include <utility>

#include "engine/bzip2/parallel_bz2_decoder.h"

BlockParallelEntry::BlockParallelEntry(unsigned workers, std::int64_t size, Output output)
    : workers_(workers), size_(size), output_(std::move(output)) {
  StartDecoder();
}

BlockParallelEntry::~BlockParallelEntry() = default;

void BlockParallelEntry::StartDecoder() {
  decoder_.reset();  // its workers stop before the next decoder's start
  bytesIn_ = 0;
  decoder_ =
      std::make_unique<ParallelBz2Decoder>(workers_, [this](const char* data, std::size_t size) {
        refusal_ = output_(data, size);
        return refusal_.step == StreamStep::Accepted;
      });
}

EntryDecoded BlockParallelEntry::Decode(const char* data, std::size_t length) {
  bytesIn_ += static_cast<std::int64_t>(length);
  const bool going = decoder_->Push(data, length);
  // A damaged last block is told from a cut-off one only at the stream's
  // end: once the entry's size has come, its bytes are all there.
  if (going && !decoder_->OutcomeKnown() && bytesIn_ < size_) {
    return {.used = length, .outcome = {.decoderResult = BZ_OK}};
  }
  const Bz2StreamOutcome ended = decoder_->Finish();
  switch (ended.status) {
    case Bz2StreamStatus::Complete:
      return {.used = length - static_cast<std::size_t>(ended.trailingBytes),
              .ended = true,
              .outcome = {}};
    case Bz2StreamStatus::OutputRefused:
      return {.outcome = refusal_};
    case Bz2StreamStatus::NotBzip2:
      // A fresh decoder for the stream, which may come in a later reply.
      StartDecoder();
      return {.outcome = {.step = StreamStep::NotBzip2, .decoderResult = ended.bzResult}};
    case Bz2StreamStatus::Damaged:
    case Bz2StreamStatus::Incomplete:  // longer than its size says
      break;
  }
  return {.outcome = {.step = StreamStep::DecodeError, .decoderResult = ended.bzResult}};
}

void BlockParallelEntry::DeliverDecoded() {
  decoder_->DeliverDecoded();
}
