#include "engine/bzip2/bz2_crc.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

std::uint32_t TableUpdate(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  while (size >= kSlices) {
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
  return crc;
}

#if defined(__x86_64__)

// x to the power, modulo the polynomial.
constexpr std::uint64_t XPowerModP(int power) {
  std::uint64_t remainder = 1;
  for (int i = 0; i < power; ++i) {
    remainder <<= 1U;
    if ((remainder >> 32U) != 0) remainder ^= (std::uint64_t{1} << 32U) | kPolynomial;
  }
  return remainder;
}

// Below this many bytes the tables are as fast.
constexpr std::size_t kFoldMinimum = 64;

const bool kCanFold = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");

// The CRC over whole 16-byte pieces by carry-less multiplication: the bytes
// so far, read as one polynomial whose first bit is the highest, are kept in
// 128 bits congruent to it modulo the polynomial. Each piece shifts them up
// by 128 bits, which multiplies their two halves by x^192 and x^128 reduced
// modulo the polynomial; the new piece is added. The CRC of what is left,
// from zero, is the CRC of all.
__attribute__((target("pclmul,ssse3"))) std::uint32_t FoldedUpdate(std::uint32_t crc,
                                                                   const std::uint8_t* data,
                                                                   std::size_t pieces) {
  const __m128i bigEndian = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i shift = _mm_set_epi64x(static_cast<long long>(XPowerModP(192)),
                                       static_cast<long long>(XPowerModP(128)));
  // The CRC so far stands for the bits before the first piece: it is added
  // to the piece's first 32.
  const auto* const input = reinterpret_cast<const __m128i*>(data);
  __m128i sum = _mm_xor_si128(_mm_shuffle_epi8(_mm_loadu_si128(input), bigEndian),
                              _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
  for (std::size_t piece = 1; piece < pieces; ++piece) {
    const __m128i high = _mm_clmulepi64_si128(sum, shift, 0x11);
    const __m128i low = _mm_clmulepi64_si128(sum, shift, 0x00);
    const __m128i next = _mm_shuffle_epi8(_mm_loadu_si128(input + piece), bigEndian);
    sum = _mm_xor_si128(_mm_xor_si128(high, low), next);
  }
  std::array<std::uint8_t, 16> bytes{};
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes.data()), _mm_shuffle_epi8(sum, bigEndian));
  return TableUpdate(0, bytes.data(), bytes.size());
}

#endif

}  // namespace

void Bz2Crc::Update(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = state_;
#if defined(__x86_64__)
  if (size >= kFoldMinimum && kCanFold) {
    const std::size_t pieces = size / 16;
    crc = FoldedUpdate(crc, data, pieces);
    data += pieces * 16;
    size -= pieces * 16;
  }
#endif
  state_ = TableUpdate(crc, data, size);
}
