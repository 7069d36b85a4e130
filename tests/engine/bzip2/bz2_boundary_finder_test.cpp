/*
 * Checks the search for bzip2's block and end magics, the cutting out of single blocks, and the
 * bit reading and appending in bz2_bits.h. A compressed stream is searched twice, once in chunks
 * by the finder and once bit by bit by FindPatternBits, and the two lists must be equal. The block
 * test takes the bit positions as cut points, wraps each piece as a stream of its own and decodes
 * it with the serial decoder.
 */
#include "engine/bzip2/bz2_boundary_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/bzip2/bz2_bits.h"
#include "engine/bzip2/bz2_block_wrap.h"
#include "support/bz2_streams.h"

namespace {

// One finder sees all the chunks, so a magic split by a cut is found only if the finder keeps its
// state between calls. The cuts must ascend and stay within the stream: cut - from is unsigned and
// would wrap. With no cuts the last Scan takes the whole stream.
std::vector<Bz2Candidate> ScanInChunks(const std::string& stream,
                                       const std::vector<std::size_t>& cuts) {
  Bz2BoundaryFinder finder;
  std::vector<Bz2Candidate> found;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    finder.Scan(reinterpret_cast<const std::uint8_t*>(stream.data()) + from, cut - from, found);
    from = cut;
  }
  finder.Scan(reinterpret_cast<const std::uint8_t*>(stream.data()) + from, stream.size() - from,
              found);
  return found;
}

// Both magics at every bit, as a bit-by-bit search finds them.
std::vector<Bz2Candidate> Expected(const std::string& stream) {
  std::vector<Bz2Candidate> expected;
  const auto blocks = FindPatternBits(stream, kBz2BlockMagic);
  const auto ends = FindPatternBits(stream, kBz2EndMagic);
  for (auto bit : blocks) expected.push_back({bit, Bz2MagicKind::Block});
  for (auto bit : ends) expected.push_back({bit, Bz2MagicKind::End});
  // The two searches give one list per kind, while the finder reports both kinds mixed in stream
  // order.
  std::sort(expected.begin(), expected.end(),
            [](const Bz2Candidate& a, const Bz2Candidate& b) { return a.bit < b.bit; });
  return expected;
}

TEST(Bz2BoundaryFinder, FindsEveryBlockAndTheEndWhereverTheChunksAreCut) {
  // Four blocks of level 1 at bit offsets that are not multiples of 8.
  const std::string stream = Bz2Compress(NumberedLines(350'000), 1);
  const auto expected = Expected(stream);
  // Four block magics and one end magic. The first stands at bit 32, right after the four header
  // bytes.
  ASSERT_EQ(expected.size(), 5U);
  EXPECT_EQ(expected.front().bit, 32U);
  EXPECT_EQ(expected.back().kind, Bz2MagicKind::End);
  bool unaligned = false;
  for (const auto& candidate : expected) unaligned |= candidate.bit % 8 != 0;
  EXPECT_TRUE(unaligned);

  EXPECT_EQ(ScanInChunks(stream, {}), expected);
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    ASSERT_EQ(ScanInChunks(stream, {cut}), expected) << "cut at byte " << cut;
  }
  // One byte per call spreads each 48-bit magic over at least six calls.
  std::vector<std::size_t> everyByte;
  for (std::size_t cut = 1; cut < stream.size(); ++cut) everyByte.push_back(cut);
  EXPECT_EQ(ScanInChunks(stream, everyByte), expected);
}

TEST(Bz2BoundaryFinder, ReportsMagicsSpelledInsideBlocksToo) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> set;
    std::uint64_t pattern;
  };
  for (const Case& c : {Case{"block magic", BlockMagicSpellingSet(), kBz2BlockMagic},
                        Case{"end magic", EndMagicSpellingSet(), kBz2EndMagic}}) {
    const std::string stream = Bz2Compress(BytesFromSet(250'000, c.set, 7), 1);
    const auto expected = Expected(stream);
    // Each of the three blocks spells the pattern 105 bits after its magic,
    // the first block (at bit 32) at bit 137.
    const auto planted = FindPatternBits(stream, c.pattern);
    EXPECT_NE(std::find(planted.begin(), planted.end(), 137U), planted.end()) << c.name;
    // Three real block magics, three spelled ones and the end magic make seven; chance may add
    // more.
    EXPECT_GE(expected.size(), 7U) << c.name;
    EXPECT_EQ(ScanInChunks(stream, {stream.size() / 3, stream.size() / 2}), expected) << c.name;
  }
}

TEST(Bz2BlockWrap, OneBlockCutOutDecodesAloneToItsPartOfTheData) {
  const std::string data = NumberedLines(250'000);
  const std::string stream = Bz2Compress(data, 1);
  const auto blocks = FindPatternBits(stream, kBz2BlockMagic);
  const auto ends = FindPatternBits(stream, kBz2EndMagic);
  ASSERT_EQ(blocks.size(), 3U);
  ASSERT_EQ(ends.size(), 1U);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
  // The end magic closes the last block, so three blocks need four bounds, and each length is the
  // difference of two neighbours, in bits.
  const std::uint64_t bounds[] = {blocks[0], blocks[1], blocks[2], ends[0]};
  std::string joined;
  for (int i = 0; i < 3; ++i) {
    const auto wrapped = WrapBlock('1', bytes, bounds[i], bounds[i + 1] - bounds[i], true);
    const SerialDecode decoded =
        Bz2SerialDecode({reinterpret_cast<const char*>(wrapped.data()), wrapped.size()});
    // 4 is libbz2's BZ_STREAM_END: the wrapped block was read through to a proper end of stream.
    EXPECT_EQ(decoded.result, 4) << "block " << i;
    joined += decoded.output;
  }
  EXPECT_EQ(joined, data);
}

TEST(Bz2Bits, ReadsAndAppendsAtAnyBitOffset) {
  const std::string source = RandomBytes(64, 3);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.data());
  for (std::uint64_t first : {0U, 1U, 7U, 8U, 13U}) {
    // The furthest read ends at bit 13 + 300 = 313, within the 512 bits of the source.
    for (std::uint64_t count : {0U, 1U, 9U, 64U, 300U}) {
      BitAppender appender;
      appender.Append(0b101, 3);  // leaves the rest unaligned
      appender.AppendRange(bytes, first, count);
      const auto out = appender.Take();
      // Bits round up to whole bytes: with a count of 9, 12 bits take (12 + 7) / 8 = 2 bytes.
      ASSERT_EQ(out.size(), (3 + count + 7) / 8);
      EXPECT_EQ(ReadBits(out.data(), 0, 3), 0b101U);
      for (std::uint64_t bit = 0; bit < count; ++bit) {
        ASSERT_EQ(ReadBits(out.data(), 3 + bit, 1), ReadBits(bytes, first + bit, 1))
            << first << " " << count << " " << bit;
      }
      // The unused low bits of the last byte must be zero, bits 12 to 15 for a count of 9. If the
      // last byte were full, the read would start past the output, hence the remainder check.
      if (count > 0 && (3 + count) % 8 != 0) {
        EXPECT_EQ(ReadBits(out.data(), 3 + count, static_cast<int>(8 - (3 + count) % 8)), 0U);
      }
    }
  }
}

}  // namespace
