#include "engine/bzip2/bz2_block_job_runner.h"

#include <bzlib.h>

#include "engine/bzip2/bz2_block_wrap.h"
#include "engine/bzip2/bz2_whole_stream.h"

Bz2BlockJobRunner::Bz2BlockJobRunner(Bz2JobQueue& queue)
    : queue_(queue), piece_(Bz2JobQueue::kPieceSize) {}

std::optional<Bz2BlockVerdict> Bz2BlockJobRunner::Run(const Bz2BlockJobPtr& job) {
  const Bz2BlockCut& cut = job->cut;
  Bz2BlockVerdict verdict;
  const auto fail = [&](bool beforeCut) {
    verdict.result = BZ_DATA_ERROR;
    verdict.failedBeforeCut = beforeCut;
    return verdict;
  };
  switch (decoder_.Prepare(cut.bytes.data(), cut.FirstBit(), cut.EndBit(), cut.levelDigit - '0')) {
    case Bz2BlockDecoder::Prepared::Randomised:
      return RunWithLibbz2(job);
    case Bz2BlockDecoder::Prepared::NeedsMoreBits:
      return verdict;  // cut off, for the tail; a cut too soon, for the others
    case Bz2BlockDecoder::Prepared::Damaged:
      return fail(true);
    case Bz2BlockDecoder::Prepared::Done:
      break;
  }
  // The data ends before the cut, where no magic follows.
  if (!cut.isTail && decoder_.BlockEndBit() != cut.EndBit()) return fail(true);
  // A block read to the cut ends at it: it never proves the cut wrong.
  while (const std::size_t produced =
             decoder_.Produce(reinterpret_cast<std::uint8_t*>(piece_.data()), piece_.size())) {
    if (Hand(job, produced, true) != Bz2JobQueue::AfterPiece::GoOn) return std::nullopt;
  }
  // A CRC that fails on a block read to the cut: the cut may still be a
  // chance match, as for a failure after it.
  if (!decoder_.Intact()) return fail(false);
  verdict.succeeded = true;
  // What follows the block in the tail: libbz2 reads it a byte at a time as
  // the next magic.
  if (cut.isTail && ReadNextMagic(cut.bytes.data(), decoder_.BlockEndBit(), cut.EndBit()) ==
                        Bz2NextMagic::Wrong) {
    return fail(true);
  }
  return verdict;
}

std::optional<Bz2BlockVerdict> Bz2BlockJobRunner::RunWithLibbz2(const Bz2BlockJobPtr& job) {
  const Bz2BlockCut& cut = job->cut;
  const std::vector<std::uint8_t> input =
      WrapBlock(cut.levelDigit, cut.bytes.data(), cut.FirstBit(), cut.end - cut.first, !cut.isTail);
  const std::uint64_t dataEnd = WrappedBlockDataBytes(cut.end - cut.first);
  std::optional<Bz2BlockVerdict> verdict = Bz2BlockVerdict{};
  bz_stream stream{};
  memory_.UseFor(&stream);
  if (const int init = BZ2_bzDecompressInit(&stream, 0, 0); init != BZ_OK) {
    verdict->result = init;
    return verdict;
  }
  stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
  stream.avail_in = static_cast<unsigned>(input.size());
  bool filled = false;
  bool endsAtCut = false;
  bool endsBeforeCut = false;
  while (true) {
    stream.next_out = piece_.data();
    stream.avail_out = static_cast<unsigned>(piece_.size());
    const int result = BZ2_bzDecompress(&stream);
    const std::size_t produced = piece_.size() - stream.avail_out;
    const std::uint64_t consumed = input.size() - stream.avail_in;
    if (!filled && produced > 0 && result == BZ_OK) {
      // A full piece: libbz2 has read the block's data, and no further.
      filled = true;
      endsAtCut = consumed == dataEnd;
      endsBeforeCut = consumed < dataEnd;
    }
    const bool ended = result == BZ_STREAM_END;
    // An error, or input used up without the stream's end.
    const bool failed = !ended && (result != BZ_OK || (produced == 0 && stream.avail_in == 0));
    if (ended || failed) {
      if (produced > 0) KeepLast(job, produced);
      verdict->succeeded = ended;
      if (failed) {
        verdict->result = result;
        verdict->failedBeforeCut = consumed < dataEnd;
      }
      break;
    }
    const Bz2JobQueue::AfterPiece after = Hand(job, produced, endsAtCut);
    if (after == Bz2JobQueue::AfterPiece::WrongCut) {
      verdict->result = BZ_DATA_ERROR;
      verdict->failedBeforeCut = endsBeforeCut;
    }
    if (after != Bz2JobQueue::AfterPiece::GoOn) {
      if (after == Bz2JobQueue::AfterPiece::Stop) verdict.reset();
      break;
    }
  }
  BZ2_bzDecompressEnd(&stream);
  return verdict;
}

Bz2JobQueue::AfterPiece Bz2BlockJobRunner::Hand(const Bz2BlockJobPtr& job, std::size_t produced,
                                                bool endsAtCut) {
  if (job->cut.isTail) return Bz2JobQueue::AfterPiece::GoOn;  // the piece is written over
  return queue_.Hand(job, piece_, produced, endsAtCut);
}

void Bz2BlockJobRunner::KeepLast(const Bz2BlockJobPtr& job, std::size_t produced) {
  if (!job->cut.isTail) queue_.KeepLast(*job, piece_, produced);
}
