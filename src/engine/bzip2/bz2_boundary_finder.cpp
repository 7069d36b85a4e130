#include "engine/bzip2/bz2_boundary_finder.h"

#include <array>

namespace {

constexpr std::uint64_t kMagicMask = (std::uint64_t{1} << 48) - 1;
constexpr std::uint64_t kMagicBits = 48;

// A magic ending at any bit of the newest byte fills the two bytes before it
// completely; only the 16 pairs they can be there (8 shifts, 2 magics) make
// the full test worth doing, one byte in about four thousand of random data.
struct PairTable {
  std::array<std::uint64_t, 65536 / 64> possible{};  // a bit per pair

  constexpr PairTable() {
    for (const std::uint64_t magic : {kBz2BlockMagic, kBz2EndMagic}) {
      for (std::uint64_t shift = 0; shift < 8; ++shift) {
        const std::uint64_t pair = (magic >> (8 - shift)) & 0xFFFF;
        possible.at(pair / 64) |= std::uint64_t{1} << (pair % 64);
      }
    }
  }
  bool Possible(std::uint64_t pair) const {
    return ((possible[pair / 64] >> (pair % 64)) & 1U) != 0;
  }
};
constexpr PairTable kPairs;

}  // namespace

void Bz2BoundaryFinder::Scan(const std::uint8_t* data, std::size_t size,
                             std::vector<Bz2Candidate>& found) {
  for (std::size_t i = 0; i < size; ++i) {
    window_ = (window_ << 8) | data[i];
    bits_ += 8;
    if (!kPairs.Possible((window_ >> 8) & 0xFFFF)) continue;
    // The 48-bit windows ending at each of the byte's 8 bits, oldest first.
    for (std::uint64_t shift = 8; shift-- > 0;) {
      if (bits_ < kMagicBits + shift) continue;
      const std::uint64_t bits = (window_ >> shift) & kMagicMask;
      if (bits != kBz2BlockMagic && bits != kBz2EndMagic) continue;
      found.push_back({bits_ - (kMagicBits + shift),
                       bits == kBz2BlockMagic ? Bz2MagicKind::Block : Bz2MagicKind::End});
    }
  }
}
