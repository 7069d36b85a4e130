#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The 48-bit magics that open a bzip2 block and the end-of-stream marker.
inline constexpr std::uint64_t kBz2BlockMagic = 0x314159265359ULL;
inline constexpr std::uint64_t kBz2EndMagic = 0x177245385090ULL;

enum class Bz2MagicKind { Block, End };

// A place where one of the magics occurs: a block start or the stream's end
// when it is a real boundary, or a chance match inside compressed data.
struct Bz2Candidate {
  std::uint64_t bit = 0;  // position of the magic's first bit in the stream
  Bz2MagicKind kind = Bz2MagicKind::Block;

  bool operator==(const Bz2Candidate&) const = default;
};

// Searches a stream's bytes, as they arrive in chunks of any size, for both
// magics at every bit position. Chunk borders make no difference: a magic
// split over several chunks is found once its last bit has arrived.
class Bz2BoundaryFinder {
 public:
  // Appends to found, in stream order, every candidate whose last bit is in
  // this chunk.
  void Scan(const std::uint8_t* data, std::size_t size, std::vector<Bz2Candidate>& found);

  // Bits scanned so far (8 per byte).
  std::uint64_t BitsScanned() const { return bits_; }

 private:
  std::uint64_t window_ = 0;  // the latest bits, the newest lowest
  std::uint64_t bits_ = 0;
};
