/*
 * Slides a window over a stream's bits and records where a block or end magic starts, at any bit
 * offset. window_ and bits_ carry over between calls, so a magic split across two buffers is still
 * found.
 */
#include "engine/bz2_boundary_finder.h"

namespace {

constexpr std::uint64_t kMagicMask = (std::uint64_t{1} << 48) - 1;
constexpr int kMagicBits = 48;

}  // namespace

void Bz2BoundaryFinder::Scan(const std::uint8_t* data, std::size_t size,
                             std::vector<Bz2Candidate>& found) {
  for (std::size_t i = 0; i < size; ++i) {
    window_ = (window_ << 8) | data[i];
    bits_ += 8;
    // The 48-bit windows ending at each of the byte's 8 bits, oldest first.
    for (int shift = 7; shift >= 0; --shift) {
      if (bits_ < static_cast<std::uint64_t>(kMagicBits + shift)) continue;
      const std::uint64_t bits = (window_ >> shift) & kMagicMask;
      if (bits != kBz2BlockMagic && bits != kBz2EndMagic) continue;
      // After 7 bytes, a match at shift 3 starts at bit 56 - 51 = 5.
      found.push_back({bits_ - static_cast<std::uint64_t>(kMagicBits + shift),
                       bits == kBz2BlockMagic ? Bz2MagicKind::Block : Bz2MagicKind::End});
    }
  }
}
