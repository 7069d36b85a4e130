#pragma once

#include <cstdint>
#include <vector>

// Bit-level access to a bzip2 stream, whose blocks start at any bit: bits
// are numbered from the most significant bit of the first byte on.

// The count (at most 57) bits of data from bit position first on, as a
// number whose lowest bit is the last one read. The bytes must be there.
std::uint64_t ReadBits(const std::uint8_t* data, std::uint64_t first, int count);

// Builds a byte string bit by bit; the unused low bits of the last byte are 0.
class BitAppender {
 public:
  // The count (at most 57) lowest bits of value, the highest first.
  void Append(std::uint64_t value, int count);
  // The count bits of data from bit position first on.
  void AppendRange(const std::uint8_t* data, std::uint64_t first, std::uint64_t count);

  std::uint64_t BitCount() const { return bits_; }
  std::vector<std::uint8_t> Take();

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t bits_ = 0;
};
