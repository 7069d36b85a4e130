#pragma once

#include <array>
#include <cstdint>

// One of a bzip2 block's coding tables, built from its code lengths the
// way libbz2 builds it (canonical codes, by length, then by symbol), so that
// even tables no compressor makes decode as libbz2 decodes them.
class Bz2HuffmanTable {
 public:
  static constexpr int kMaxSymbols = 258;
  static constexpr int kMaxCodeBits = 20;

  // lengths holds symbolCount lengths of 1 to kMaxCodeBits.
  void Build(const std::uint8_t* lengths, int symbolCount);

  struct Symbol {
    int value = 0;
    int bits = 0;  // 0: no code fits in kMaxCodeBits bits (damaged data)
  };
  // Decodes the symbol whose code starts at the highest bit of next (which
  // must hold at least kMaxCodeBits + 1 valid bits).
  Symbol Decode(std::uint64_t next) const {
    const std::uint16_t entry = lookup_[next >> (64 - kLookupBits)];
    if (entry != 0) return {entry >> kLengthBits, entry & kLengthMask};
    return DecodeLong(next);
  }

 private:
  static constexpr int kLookupBits = 10;
  static constexpr int kLengthBits = 5;
  static constexpr int kLengthMask = (1 << kLengthBits) - 1;

  Symbol DecodeLong(std::uint64_t next) const;
  // The symbol for a code of this length, if the value is one.
  bool Match(std::int32_t code, int bits, Symbol& symbol) const;

  int minBits_ = 0;
  std::array<std::int32_t, kMaxCodeBits + 2> limit_{};  // the largest code of each length
  std::array<std::int32_t, kMaxCodeBits + 2> base_{};   // code minus base: index into perm_
  std::array<std::uint16_t, kMaxSymbols> perm_{};       // symbols by code
  std::array<std::uint16_t, std::size_t{1} << kLookupBits> lookup_{};  // value << 5 | length
};
