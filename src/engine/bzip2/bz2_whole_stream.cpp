/*
 * Walks a bzip2 stream held in memory by bit position, since blocks need not start on byte
 * boundaries. After the header, each round reads the next magic: a block is prepared, drained
 * piece by piece into the sink and checked, and its end bit starts the next round. The end magic
 * closes the loop by comparing the stored CRC with the one combined from the blocks.
 */
#include "engine/bzip2/bz2_whole_stream.h"

#include "engine/bzip2/bz2_bits.h"
#include "engine/bzip2/bz2_boundary_finder.h"

namespace {

constexpr std::size_t kHeaderBytes = 4;  // "BZh" and the level digit
constexpr std::uint64_t kHeaderBits = kHeaderBytes * 8;
constexpr int kMagicBytes = 6;
constexpr std::uint64_t kMagicBits = 48;
constexpr int kCrcBits = 32;

}  // namespace

// The first byte alone chooses which magic to compare with. A wrong byte is reported before a
// shortage further on, so damage wins over a cut.
Bz2NextMagic ReadNextMagic(const std::uint8_t* data, std::uint64_t bit, std::uint64_t endBit) {
  if (bit + 8 > endBit) return Bz2NextMagic::Cut;
  const bool isEnd = ReadBits(data, bit, 8) == (kBz2EndMagic >> 40);
  const std::uint64_t magic = isEnd ? kBz2EndMagic : kBz2BlockMagic;
  for (int byte = 0; byte < kMagicBytes; ++byte, bit += 8) {
    if (bit + 8 > endBit) return Bz2NextMagic::Cut;
    if (ReadBits(data, bit, 8) != ((magic >> (40 - 8 * byte)) & 0xffU)) return Bz2NextMagic::Wrong;
  }
  return isEnd ? Bz2NextMagic::End : Bz2NextMagic::Block;
}

Bz2WholeStreamResult DecodeWholeBz2Stream(const std::uint8_t* data, std::size_t size,
                                          Bz2BlockDecoder& decoder, std::span<std::uint8_t> piece,
                                          const Bz2PieceSink& sink) {
  Bz2WholeStreamResult result;
  const auto end = [&](Bz2StreamStatus status, int bzResult) {
    result.status = status;
    result.bzResult = bzResult;
    return result;
  };
  // Checked byte by byte, so a short input is judged on what it has: "BZ" is Incomplete, "BX" is
  // NotBzip2.
  for (std::size_t at = 0; at < kHeaderBytes; ++at) {
    if (at >= size) return end(Bz2StreamStatus::Incomplete, 0);
    const bool fits = at < 3 ? data[at] == static_cast<std::uint8_t>("BZh"[at])
                             : data[at] >= '1' && data[at] <= '9';
    if (!fits) return end(Bz2StreamStatus::NotBzip2, -5);
  }
  const int level = data[3] - '0';
  const std::uint64_t bits = std::uint64_t{size} * 8;
  std::uint64_t at = kHeaderBits;
  std::uint32_t combined = 0;
  while (true) {
    const Bz2NextMagic next = ReadNextMagic(data, at, bits);
    if (next == Bz2NextMagic::Cut) return end(Bz2StreamStatus::Incomplete, 0);
    if (next == Bz2NextMagic::Wrong) return end(Bz2StreamStatus::Damaged, -4);
    if (next == Bz2NextMagic::End) {
      const std::uint64_t crcEnd = at + kMagicBits + kCrcBits;
      if (crcEnd > bits) return end(Bz2StreamStatus::Incomplete, 0);
      if (ReadBits(data, at + kMagicBits, kCrcBits) != combined) {
        return end(Bz2StreamStatus::Damaged, -4);
      }
      // Rounds up to whole bytes: a stream without blocks ends at bit 32 + 48 + 32 = 112, byte 14;
      // an end at bit 113 would give 15.
      result.streamBytes = (crcEnd + 7) / 8;
      return end(Bz2StreamStatus::Complete, 4);
    }
    switch (decoder.Prepare(data, at, bits, level)) {
      case Bz2BlockDecoder::Prepared::Done:
        break;
      case Bz2BlockDecoder::Prepared::NeedsMoreBits:
        return end(Bz2StreamStatus::Incomplete, 0);
      case Bz2BlockDecoder::Prepared::Damaged:
        return end(Bz2StreamStatus::Damaged, -4);
      case Bz2BlockDecoder::Prepared::Randomised:
        result.stoppedAtRandomisedBlock = true;
        return end(Bz2StreamStatus::Incomplete, 0);
    }
    while (const std::size_t produced = decoder.Produce(piece.data(), piece.size())) {
      if (!sink(piece.data(), produced)) return end(Bz2StreamStatus::OutputRefused, 0);
      result.outputBytes += produced;
    }
    // Asked only once the output is drained, so a damaged block's bytes have already reached the
    // sink.
    if (!decoder.Intact()) return end(Bz2StreamStatus::Damaged, -4);
    // Rotating left by one before the XOR makes block order count: 0x80000001 becomes 0x00000003,
    // then takes in the block's CRC.
    combined = ((combined << 1) | (combined >> 31)) ^ decoder.StoredCrc();
    at = decoder.BlockEndBit();
  }
}
