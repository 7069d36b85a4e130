/*
 * Tests the bzip2 block decoder and its CRC against libbz2, on intact, damaged and cut streams.
 * DecodeWhole drives most of it: DecodeWholeBz2Stream takes a compressed stream through one
 * Bz2BlockDecoder and hands the output over in pieces, which are joined for comparison. One test
 * calls Prepare directly to pin down where a block ends, in bits rather than bytes. Blocks with
 * the randomised bit set are reported instead of decoded, so comparisons with libbz2 leave them
 * out.
 */
#include "engine/bzip2/bz2_block_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/bzip2/bz2_bits.h"
#include "engine/bzip2/bz2_boundary_finder.h"
#include "engine/bzip2/bz2_crc.h"
#include "engine/bzip2/bz2_whole_stream.h"
#include "support/bz2_streams.h"

namespace {

struct Whole {
  std::string output;
  Bz2WholeStreamResult result;
};

// The buffer sets how much output can be handed over at once; changing pieceSize must not change
// the joined output.
Whole DecodeWhole(const std::string& stream, std::size_t pieceSize = 65'536) {
  Whole whole;
  Bz2BlockDecoder decoder;
  std::vector<std::uint8_t> piece(pieceSize);
  whole.result =
      DecodeWholeBz2Stream(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(),
                           decoder, piece, [&](const std::uint8_t* data, std::size_t size) {
                             whole.output.append(reinterpret_cast<const char*>(data), size);
                             return true;
                           });
  return whole;
}

// Runs of one byte at the lengths where the run-length steps change: up to
// 4 bytes stay as they are, 4 + 255 is the longest a count covers.
std::string RunsAtEveryStep() {
  std::string data;
  char byte = 'a';
  // 259 is 4 + 255, the longest run one count covers, and 518 is two of those. The neighbours on
  // either side catch a count that is off by one.
  for (std::size_t length : {1, 2, 3, 4, 5, 8, 254, 255, 258, 259, 260, 263, 518, 519, 1000}) {
    data.append(length, byte);
    // A new byte for each run keeps neighbouring runs from merging into one longer run.
    byte = byte == 'z' ? 'a' : static_cast<char>(byte + 1);
  }
  return data;
}

std::string AllByteValues() {
  std::string data;
  for (int round = 0; round < 40; ++round) {
    // 7 is odd, so value * 7 modulo 256 hits each byte value once per round; round only shifts the
    // order.
    for (int value = 0; value < 256; ++value) data += static_cast<char>((value * 7 + round) & 0xff);
  }
  return data;
}

TEST(Bz2BlockDecoder, DecodesWhatLibbz2CompressedIdenticallyInPiecesOfAnySize) {
  struct Case {
    const char* name;
    std::string data;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"one byte", "x"},
      {"runs at every run-length step", RunsAtEveryStep()},
      {"runs of 4 + 255 and more, megabytes per block", LongRuns(3'000'000, 7)},
      {"one byte value only", std::string(300'000, '\0')},
      {"all 256 byte values", AllByteValues()},
      {"random bytes, several blocks", RandomBytes(700'000, 3)},
      {"text lines, several blocks", NumberedLines(1'900'000)},
  };
  for (const Case& c : cases) {
    // A level stands for blocks of that many times 100,000 bytes, so level 1 splits the longer
    // inputs into more blocks than level 9.
    for (int level : {1, 9}) {
      const std::string stream = Bz2Compress(c.data, level);
      for (std::size_t piece : {std::size_t{1}, std::size_t{4093}, std::size_t{1} << 20}) {
        // One-byte pieces are slow on long outputs, so inputs above 100,000 bytes run with the
        // larger pieces only.
        if (piece == 1 && c.data.size() > 100'000) continue;
        SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level) + ", piece " +
                     std::to_string(piece));
        const Whole whole = DecodeWhole(stream, piece);
        EXPECT_EQ(whole.result.status, Bz2StreamStatus::Complete);
        // 4 is libbz2's BZ_STREAM_END.
        EXPECT_EQ(whole.result.bzResult, 4);
        EXPECT_EQ(whole.result.streamBytes, stream.size());
        EXPECT_EQ(whole.result.outputBytes, c.data.size());
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of data.
        EXPECT_TRUE(whole.output == c.data) << "output differs";
      }
    }
  }
}

TEST(Bz2BlockDecoder, BlockEndsWhereTheNextMagicStartsAndNeedsEveryBitBeforeIt) {
  const std::string stream = Bz2Compress(RandomBytes(250'000, 5), 1);
  const auto* data = reinterpret_cast<const std::uint8_t*>(stream.data());
  const std::vector<std::uint64_t> blocks = FindPatternBits(stream, kBz2BlockMagic);
  // 250,000 random bytes at 100,000 per block need three blocks. The middle one is used below, so
  // its start and its end are both marked by a block magic.
  ASSERT_EQ(blocks.size(), 3U);
  Bz2BlockDecoder decoder;
  EXPECT_EQ(decoder.Prepare(data, blocks[1], blocks[2], 1), Bz2BlockDecoder::Prepared::Done);
  EXPECT_EQ(decoder.BlockEndBit(), blocks[2]);
  EXPECT_EQ(decoder.Prepare(data, blocks[1], blocks[2] - 1, 1),
            Bz2BlockDecoder::Prepared::NeedsMoreBits);
  // A block header takes 105 bits: 48 of magic, 32 of CRC, the randomised bit and a 24-bit
  // pointer. 100 bits therefore end inside it.
  EXPECT_EQ(decoder.Prepare(data, blocks[1], blocks[1] + 100, 1),
            Bz2BlockDecoder::Prepared::NeedsMoreBits);
  // A level too small for the block: longer than the level allows.
  const std::string big = Bz2Compress(RandomBytes(150'000, 6), 2);
  // Bit 32 is the first after the four-byte stream header. All bits are there, so the result is
  // Damaged: 150,000 bytes exceed level 1's 100,000.
  EXPECT_EQ(
      decoder.Prepare(reinterpret_cast<const std::uint8_t*>(big.data()), 32, big.size() * 8, 1),
      Bz2BlockDecoder::Prepared::Damaged);
}

// Every bit flipped or every cut made here ends as libbz2's decompressor
// ends on the same bytes: complete with the same output, cut off, damaged
// or not bzip2 (or it is handed to libbz2, when the randomised bit flipped).
TEST(Bz2BlockDecoder, DamagedAndCutStreamsEndAsInLibbz2) {
  struct Case {
    const char* name;
    std::string stream;
  };
  const std::vector<Case> cases = {
      {"text, level 1", Bz2Compress(NumberedLines(150'000), 1)},
      {"random bytes, level 9", Bz2Compress(RandomBytes(60'000, 8), 9)},
      {"runs", Bz2Compress(RunsAtEveryStep(), 9)},
      {"few byte values", Bz2Compress(BytesFromSet(40'000, {'a', 'b', 'c'}, 9), 1)},
  };
  for (const Case& c : cases) {
    const std::uint64_t bits = c.stream.size() * 8;
    std::vector<std::string> variants;
    // The header, block header and tables bit by bit, then spread over the data and the end.
    for (std::uint64_t bit = 0; bit < std::min<std::uint64_t>(bits, 1500); ++bit) {
      variants.push_back(FlipBit(c.stream, bit));
    }
    // The step grows with the stream, which keeps this to about 300 flips at most. Streams shorter
    // than 1500 bits were covered in full above.
    for (std::uint64_t bit = 1500; bit < bits; bit += bits / 300 + 1) {
      variants.push_back(FlipBit(c.stream, bit));
    }
    // The end magic and the stream CRC take 80 bits, plus up to 7 of padding, so the last 120 bits
    // cover them all. The test on bits keeps the unsigned subtraction from wrapping.
    for (std::uint64_t bit = bits > 120 ? bits - 120 : 0; bit < bits; ++bit) {
      variants.push_back(FlipBit(c.stream, bit));
    }
    // Starts with the empty stream. Neither cutting loop reaches the full size, so each of these
    // variants has lost at least one byte.
    for (std::size_t size = 0; size < c.stream.size(); size += c.stream.size() / 200 + 1) {
      variants.push_back(c.stream.substr(0, size));
    }
    for (std::size_t size = c.stream.size() > 16 ? c.stream.size() - 16 : 0; size < c.stream.size();
         ++size) {
      variants.push_back(c.stream.substr(0, size));
    }
    int mismatches = 0;
    // Stops after five mismatches, so a broken decoder does not flood the log.
    for (std::size_t i = 0; i < variants.size() && mismatches < 5; ++i) {
      const SerialDecode expected = Bz2SerialDecode(variants[i]);
      const Whole whole = DecodeWhole(variants[i]);
      if (whole.result.stoppedAtRandomisedBlock) continue;  // libbz2's to decode
      // The result codes must match in all cases, the output only when libbz2 reached the end of
      // the stream.
      const bool same = whole.result.bzResult == expected.result &&
                        (expected.result != 4 || whole.output == expected.output);
      if (!same) ++mismatches;
      EXPECT_TRUE(same) << c.name << ", variant " << i << ": libbz2 ends with " << expected.result
                        << ", the block decoder with " << whole.result.bzResult;
    }
  }
}

TEST(Bz2BlockDecoder, LeavesARandomisedBlockToLibbz2) {
  const std::string stream = RandomiseBlock(Bz2Compress(NumberedLines(20'000), 1), 0);
  // Shows first that the altered stream is still valid for libbz2, so the stop below comes from
  // the randomised bit and not from damage.
  ASSERT_EQ(Bz2SerialDecode(stream).result, 4);
  const Whole whole = DecodeWhole(stream);
  EXPECT_TRUE(whole.result.stoppedAtRandomisedBlock);
  EXPECT_EQ(whole.result.outputBytes, 0U);
}

TEST(Bz2Crc, MatchesTheBlockCrcsLibbz2Writes) {
  for (const std::string& data : {std::string("x"), NumberedLines(90'000), RandomBytes(77, 2)}) {
    const std::string stream = Bz2Compress(data, 1);
    Bz2Crc crc;
    crc.Update(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    // The first block's CRC follows 32 bits of stream header and 48 of block magic. It covers all
    // the data only because each input fits in one level 1 block.
    EXPECT_EQ(crc.Value(),
              ReadBits(reinterpret_cast<const std::uint8_t*>(stream.data()), 32 + 48, 32));
  }
}

// The CRC taken one bit at a time, straight from its definition.
std::uint32_t BitwiseCrc(const std::string& data) {
  std::uint32_t crc = 0xffffffffU;
  for (const char c : data) {
    // The byte enters at the top because this CRC runs from the highest bit down. The cast through
    // uint8_t keeps bytes above 0x7f from being sign-extended.
    crc ^= static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 24;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80000000U) != 0 ? (crc << 1) ^ 0x04c11db7U : crc << 1;
  }
  return ~crc;
}

TEST(Bz2Crc, AnyPiecesGiveTheCrcOfTheWhole) {
  const std::string data = RandomBytes(5'000, 9);
  // The sizes sit on and beside multiples of 16 and 64. Size 0 makes no Update call, so the CRC
  // must be that of no data, which is 0.
  for (const std::size_t size : {0UL, 1UL, 15UL, 16UL, 63UL, 64UL, 65UL, 80UL, 1'000UL, 5'000UL}) {
    const std::string whole = data.substr(0, size);
    for (const std::size_t piece : {1UL, 7UL, 16UL, 64UL, 100UL, 5'000UL}) {
      Bz2Crc crc;
      for (std::size_t at = 0; at < size; at += piece) {
        // The last piece may be shorter: 16 bytes in pieces of 7 go in as 7, 7 and 2.
        const std::size_t count = std::min(piece, size - at);
        crc.Update(reinterpret_cast<const std::uint8_t*>(whole.data()) + at, count);
      }
      EXPECT_EQ(crc.Value(), BitwiseCrc(whole)) << size << " bytes in pieces of " << piece;
    }
  }
}

}  // namespace
