#include "engine/bzip2/bz2_huffman_table.h"

#include <algorithm>

void Bz2HuffmanTable::Build(const std::uint8_t* lengths, int symbolCount) {
  minBits_ = kMaxCodeBits;
  int maxBits = 1;
  for (int i = 0; i < symbolCount; ++i) {
    minBits_ = std::min<int>(minBits_, lengths[i]);
    maxBits = std::max<int>(maxBits, lengths[i]);
  }
  perm_.fill(0);
  int at = 0;
  for (int bits = minBits_; bits <= maxBits; ++bits) {
    for (int i = 0; i < symbolCount; ++i) {
      if (lengths[i] == bits) perm_[static_cast<std::size_t>(at++)] = static_cast<std::uint16_t>(i);
    }
  }
  // base_[n] counts first the symbols shorter than n bits.
  std::array<std::int32_t, kMaxCodeBits + 3> shorter{};
  for (int i = 0; i < symbolCount; ++i) ++shorter[lengths[i] + 1U];
  for (std::size_t n = 1; n < shorter.size(); ++n) shorter[n] += shorter[n - 1];
  limit_.fill(0);
  std::copy_n(shorter.begin(), base_.size(), base_.begin());
  std::int32_t code = 0;
  for (int bits = minBits_; bits <= maxBits; ++bits) {
    code += shorter[bits + 1U] - shorter[static_cast<std::size_t>(bits)];
    limit_[static_cast<std::size_t>(bits)] = code - 1;
    code <<= 1;
  }
  for (int bits = minBits_ + 1; bits <= maxBits; ++bits) {
    base_[static_cast<std::size_t>(bits)] =
        ((limit_[bits - 1U] + 1) << 1) - shorter[static_cast<std::size_t>(bits)];
  }
  // Each lookup entry holds the code its first kLookupBits bits start with,
  // when it is that short: the codes of each length are those above the
  // largest shorter one, up to the largest of their own.
  lookup_.fill(0);
  for (int bits = minBits_; bits <= std::min(maxBits, kLookupBits); ++bits) {
    const std::int32_t first = bits == minBits_ ? 0 : (limit_[bits - 1U] + 1) << 1;
    const std::int32_t last = std::min(limit_[static_cast<std::size_t>(bits)], (1 << bits) - 1);
    const int spread = kLookupBits - bits;
    for (std::int32_t code = first; code <= last; ++code) {
      Symbol symbol;
      Match(code, bits, symbol);
      if (symbol.bits == 0) continue;
      const auto entry = static_cast<std::uint16_t>((symbol.value << kLengthBits) | bits);
      const auto from = static_cast<std::size_t>(code) << spread;
      std::fill_n(lookup_.begin() + static_cast<std::ptrdiff_t>(from), std::size_t{1} << spread,
                  entry);
    }
  }
}

bool Bz2HuffmanTable::Match(std::int32_t code, int bits, Symbol& symbol) const {
  if (code > limit_[static_cast<std::size_t>(bits)]) return false;
  const std::int32_t index = code - base_[static_cast<std::size_t>(bits)];
  // Out of range only in tables no valid lengths make; damaged, as libbz2 has it.
  if (index < 0 || index >= kMaxSymbols) {
    symbol = {};
  } else {
    symbol = {perm_[static_cast<std::size_t>(index)], bits};
  }
  return true;
}

Bz2HuffmanTable::Symbol Bz2HuffmanTable::DecodeLong(std::uint64_t next) const {
  for (int bits = minBits_; bits <= kMaxCodeBits; ++bits) {
    Symbol symbol;
    if (Match(static_cast<std::int32_t>(next >> (64 - bits)), bits, symbol)) return symbol;
  }
  return {};
}
