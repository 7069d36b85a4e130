#pragma once

#include <cstdint>
#include <vector>

// A block cut out of a bzip2 stream and made a stream of its own, which
// libbz2 decodes and checks alone: the header "BZh" with the stream's level
// digit, the block's bits from its magic on, and, unless the stream is left
// open, the end-of-stream marker with the block's own CRC as combined CRC
// (for one block they are equal). Bits are numbered as in ReadBits.
std::vector<std::uint8_t> WrapBlock(char levelDigit, const std::uint8_t* data, std::uint64_t first,
                                    std::uint64_t count, bool withEnd);

// Where a wrapped block's data ends, in bytes of the wrapped stream: what
// libbz2 has consumed when it has read the whole block and nothing more.
std::uint64_t WrappedBlockDataBytes(std::uint64_t blockBits);
