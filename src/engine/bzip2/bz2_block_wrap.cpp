#include "engine/bzip2/bz2_block_wrap.h"

#include "engine/bzip2/bz2_bits.h"
#include "engine/bzip2/bz2_boundary_finder.h"

namespace {

constexpr int kHeaderBits = 32;      // "BZh" and the level digit
constexpr int kBlockCrcOffset = 48;  // the block CRC follows the block magic
constexpr int kCrcBits = 32;

}  // namespace

std::vector<std::uint8_t> WrapBlock(char levelDigit, const std::uint8_t* data, std::uint64_t first,
                                    std::uint64_t count, bool withEnd) {
  BitAppender stream;
  stream.Append(0x425A68, 24);  // "BZh"
  stream.Append(static_cast<std::uint8_t>(levelDigit), 8);
  stream.AppendRange(data, first, count);
  if (withEnd) {
    // A cut too short to hold a block CRC gives a stream that fails anyway.
    const std::uint64_t crc =
        count >= kBlockCrcOffset + kCrcBits ? ReadBits(data, first + kBlockCrcOffset, kCrcBits) : 0;
    stream.Append(kBz2EndMagic, 48);
    stream.Append(crc, kCrcBits);
  }
  return stream.Take();
}

std::uint64_t WrappedBlockDataBytes(std::uint64_t blockBits) {
  return (kHeaderBits + blockBits + 7) / 8;
}
