#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Real bzip2 streams for the decoder tests, made and decoded with libbz2.

// data compressed by libbz2 at this block-size level (1-9).
std::string Bz2Compress(std::string_view data, int level);

// What libbz2's stream decompressor makes of the bytes fed in one go: the
// output and the last result code (4 at the stream's end, 0 when the bytes
// ended first, an error code otherwise).
struct SerialDecode {
  std::string output;
  int result = 0;
};
SerialDecode Bz2SerialDecode(std::string_view stream);

// Test data. Random bytes; numbered text lines; long runs of one byte, whose
// blocks decode into megabytes each; and random bytes from a set, which
// bzip2 lists at every block's start, so that a set can spell a magic there.
std::string RandomBytes(std::size_t size, std::uint32_t seed);
std::string NumberedLines(std::size_t size);
std::string LongRuns(std::size_t size, std::uint32_t seed);
std::string BytesFromSet(std::size_t size, const std::vector<std::uint8_t>& set,
                         std::uint32_t seed);

// Byte sets whose block headers spell the block magic and the end-of-stream
// magic inside every block.
std::vector<std::uint8_t> BlockMagicSpellingSet();
std::vector<std::uint8_t> EndMagicSpellingSet();

// Positions of the 48-bit pattern in the stream at every bit, found bit by bit.
std::vector<std::uint64_t> FindPatternBits(std::string_view stream, std::uint64_t pattern);

// The stream with bit number bit (from the first byte's top bit) inverted.
std::string FlipBit(std::string stream, std::uint64_t bit);

// The stream with block number block (from 0) made a randomised one, as
// bzip2 0.9.0 wrote them: its randomised bit set and its CRC, and the
// combined CRC, made those of what libbz2 decodes from it then.
std::string RandomiseBlock(std::string stream, std::size_t block);
