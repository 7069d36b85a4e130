#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/bzip2/bz2_block_decoder.h"
#include "engine/bzip2/bz2_block_job.h"
#include "engine/bzip2/bz2_job_queue.h"
#include "engine/bzip2/bz2_memory_cache.h"

// Decodes jobs one after another on one thread: with the engine's block
// decoder, or with libbz2 for a block in the obsolete randomised form, which
// it reads as a stream of its own. The output goes to the queue a piece at a
// time; a tail job's is dropped, as it is decoded for its verdict alone.
//
// Threading: one thread uses a runner; the queue is the only thing it shares.
class Bz2BlockJobRunner {
 public:
  explicit Bz2BlockJobRunner(Bz2JobQueue& queue);

  // Decodes the job's cut. Nothing when the decoding stopped before the
  // end: the job was retired or handed back, or the queue closed. A tail job
  // is never stopped.
  std::optional<Bz2BlockVerdict> Run(const Bz2BlockJobPtr& job);

 private:
  std::optional<Bz2BlockVerdict> RunWithLibbz2(const Bz2BlockJobPtr& job);
  Bz2JobQueue::AfterPiece Hand(const Bz2BlockJobPtr& job, std::size_t produced, bool endsAtCut);
  void KeepLast(const Bz2BlockJobPtr& job, std::size_t produced);

  Bz2JobQueue& queue_;
  Bz2BlockDecoder decoder_;
  Bz2MemoryCache memory_;
  std::vector<char> piece_;  // where the next output is written
};
