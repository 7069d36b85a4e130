#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "engine/bzip2/bz2_block_decoder.h"
#include "engine/bzip2/bz2_stream_outcome.h"

// How a whole stream decoded with DecodeWholeBz2Stream ended: status and
// bzResult as Bz2StreamOutcome has them (OutputRefused when the sink
// returned false).
struct Bz2WholeStreamResult {
  Bz2StreamStatus status = Bz2StreamStatus::Incomplete;
  int bzResult = 0;
  std::uint64_t streamBytes = 0;  // the stream's length, when complete
  std::uint64_t outputBytes = 0;  // bytes given to the sink
  // The decoding stopped before the output of a block in the obsolete
  // randomised form, which libbz2 decodes; status and bzResult are then what
  // libbz2 ends with on the bytes before that block (Incomplete, 0).
  bool stoppedAtRandomisedBlock = false;
};

// What follows a block (or the header), read a byte at a time as libbz2
// reads it: a block magic, the end-of-stream magic, other bits (damage), or
// too few bits to tell (the bytes ended on a magic's first bytes).
enum class Bz2NextMagic { Block, End, Wrong, Cut };
Bz2NextMagic ReadNextMagic(const std::uint8_t* data, std::uint64_t bit, std::uint64_t endBit);

using Bz2PieceSink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// Decodes the one bzip2 stream at the start of data, held whole in memory,
// block by block with decoder, as libbz2's decompressor fed the same bytes
// would: the same output, in pieces of at most piece.size() bytes written
// into piece, and the same result. Stops before the output of a randomised
// block, which the caller hands to libbz2.
Bz2WholeStreamResult DecodeWholeBz2Stream(const std::uint8_t* data, std::size_t size,
                                          Bz2BlockDecoder& decoder, std::span<std::uint8_t> piece,
                                          const Bz2PieceSink& sink);
