/*
 * Advances a CRC, highest bit first, over the given bytes: eight at a time through tables built at
 * compile time, then the rest singly. state_ carries the result, so data split over several calls
 * gives the same value as one call.
 */
#include "engine/bz2_crc.h"

#include <array>

namespace {

constexpr std::uint32_t kPolynomial = 0x04c11db7U;
constexpr int kSlices = 8;

using CrcTables = std::array<std::array<std::uint32_t, 256>, kSlices>;

// Table k holds the CRC of a byte followed by k zero bytes, so that eight
// bytes are folded in with eight independent look-ups.
constexpr CrcTables MakeTables() {
  CrcTables tables{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte << 24;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x80000000U) != 0 ? (crc << 1) ^ kPolynomial : crc << 1;
    }
    tables[0][byte] = crc;
  }
  for (int slice = 1; slice < kSlices; ++slice) {
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
      const std::uint32_t previous = tables[slice - 1][byte];
      // One more zero byte shifts the CRC by 8 and folds in the byte pushed out: for byte 1,
      // 0x04c11db7 becomes 0xc11db700 ^ tables[0][0x04] = 0xd219c1dc.
      tables[slice][byte] = (previous << 8) ^ tables[0][previous >> 24];
    }
  }
  return tables;
}

constexpr CrcTables kTables = MakeTables();

std::uint32_t LoadBigEndian32(const std::uint8_t* data) {
  return (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
         (std::uint32_t{data[2]} << 8) | std::uint32_t{data[3]};
}

}  // namespace

void Bz2Crc::Update(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = state_;
  while (size >= kSlices) {
    // The old CRC overlaps only the first four bytes. The first byte has seven after it and so
    // uses table 7; the last has none and uses table 0.
    const std::uint32_t high = crc ^ LoadBigEndian32(data);
    const std::uint32_t low = LoadBigEndian32(data + 4);
    crc = kTables[7][high >> 24] ^ kTables[6][(high >> 16) & 0xffU] ^
          kTables[5][(high >> 8) & 0xffU] ^ kTables[4][high & 0xffU] ^ kTables[3][low >> 24] ^
          kTables[2][(low >> 16) & 0xffU] ^ kTables[1][(low >> 8) & 0xffU] ^
          kTables[0][low & 0xffU];
    data += kSlices;
    size -= kSlices;
  }
  for (; size > 0; --size, ++data) crc = (crc << 8) ^ kTables[0][(crc >> 24) ^ *data];
  state_ = crc;
}
