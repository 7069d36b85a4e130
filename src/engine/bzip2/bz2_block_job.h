#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "engine/bzip2/bz2_boundary_finder.h"

// The bits of a stream that one attempt at decoding a block reads: from a
// block magic (first) to a cut (end), where the next magic is believed to
// start. Bits count from the stream's start.
struct Bz2BlockCut {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  Bz2MagicKind endKind = Bz2MagicKind::Block;
  // The rest of the bytes at the stream's end, with no magic after them:
  // decoded only for the result, its output dropped.
  bool isTail = false;
  char levelDigit = 0;          // the stream's block-size digit, '1' to '9'
  std::uint32_t storedCrc = 0;  // the CRC the block stores after its magic
  // A copy of the stream's bytes that hold the block, from the byte of its
  // first bit on, so that the feeder may drop them from its buffer.
  std::vector<std::uint8_t> bytes;

  // first and end as bit positions in bytes.
  std::uint64_t FirstBit() const { return first % 8; }
  std::uint64_t EndBit() const { return end - first / 8 * 8; }
};

// What decoding a cut found.
struct Bz2BlockVerdict {
  bool succeeded = false;  // the block ended exactly at the cut and its CRC matched
  int result = 0;  // libbz2's code for a failure; 0 (BZ_OK) if the block goes on past the cut
  // On failure: it came on bits before the cut (damage), not after (the cut
  // may be a chance match of the magic inside the block).
  bool failedBeforeCut = false;
};

// One attempt at decoding a block, shared by the feeder and the worker that
// runs it.
struct Bz2BlockJob {
  enum class Phase { Queued, Running, Done };

  explicit Bz2BlockJob(Bz2BlockCut blockCut) : cut(std::move(blockCut)) {}

  // Fixed when the feeder makes the job: read by any thread without a lock.
  const Bz2BlockCut cut;

  // The rest is guarded by the lock of the Bz2JobQueue the job is given to.
  Phase phase = Phase::Queued;
  bool cancelled = false;  // retired by the feeder: its worker stops at the next piece
  // The head, streaming: its output may reach the sink before it is done.
  bool streaming = false;
  std::deque<std::vector<char>> pieces;  // output the feeder has not taken yet
  std::size_t held = 0;                  // their bytes
  Bz2BlockVerdict verdict;               // set when Done
};

using Bz2BlockJobPtr = std::shared_ptr<Bz2BlockJob>;
