#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "engine/bzip2/bz2_block_decoder.h"

// How a whole stream decoded with DecodeWholeBz2Stream ended.
struct Bz2WholeStreamResult {
  enum class Ended {
    Complete,    // the end-of-stream marker came and every CRC matched
    Incomplete,  // the bytes ended before the end-of-stream marker
    Damaged,     // a block or the combined CRC failed
    NotBzip2,    // no bzip2 header
    Stopped,     // the sink returned false
    Randomised,  // a block in the obsolete randomised form: libbz2 decodes it
  };
  Ended ended = Ended::Incomplete;
  // What libbz2's decompressor ends with on these bytes: 4 (BZ_STREAM_END),
  // 0 (BZ_OK) when incomplete, -4 when damaged, -5 when not bzip2.
  int bzResult = 0;
  std::uint64_t streamBytes = 0;  // the stream's length, when complete
  std::uint64_t outputBytes = 0;  // bytes given to the sink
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
