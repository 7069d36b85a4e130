#pragma once

#include <cstddef>
#include <cstdint>

// bzip2's CRC-32: the polynomial 0x04c11db7 taken most significant bit
// first (not reflected), started at all ones and inverted at the end.
class Bz2Crc {
 public:
  void Update(const std::uint8_t* data, std::size_t size);
  std::uint32_t Value() const { return ~state_; }

 private:
  std::uint32_t state_ = 0xffffffffU;
};
