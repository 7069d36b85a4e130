/*
 * Makes bzip2 streams and input data for tests, and edits finished streams bit by bit. Compressing
 * and decompressing go through libbz2, which serves as the reference. The data makers give noise,
 * text, long runs or bytes from a chosen set. RandomiseBlock joins the parts: it finds a block by
 * its magic, decodes it alone and writes matching checksums back.
 */
#include "support/bz2_streams.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <random>

#include "engine/bzip2/bz2_bits.h"
#include "engine/bzip2/bz2_block_wrap.h"
#include "engine/bzip2/bz2_boundary_finder.h"
#include "engine/bzip2/bz2_crc.h"

std::string Bz2Compress(std::string_view data, int level) {
  // The worst case: a little more than the input, plus headers.
  auto size = static_cast<unsigned>(data.size() + data.size() / 100 + 1024);
  std::string out(size, '\0');
  // size goes in as the room in the buffer and comes back as the compressed length, which the
  // resize below relies on.
  const int result = BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(data.data()),
                                              static_cast<unsigned>(data.size()), level, 0, 0);
  EXPECT_EQ(result, BZ_OK);
  out.resize(size);
  return out;
}

// Keeps the output made before an error, and the last result code with it: BZ_STREAM_END after a
// whole stream, BZ_OK if the input ended too early.
SerialDecode Bz2SerialDecode(std::string_view stream) {
  SerialDecode decoded;
  bz_stream state{};
  EXPECT_EQ(BZ2_bzDecompressInit(&state, 0, 0), BZ_OK);
  state.next_in = const_cast<char*>(stream.data());
  state.avail_in = static_cast<unsigned>(stream.size());
  std::string buffer(65536, '\0');
  while (true) {
    state.next_out = buffer.data();
    state.avail_out = static_cast<unsigned>(buffer.size());
    decoded.result = BZ2_bzDecompress(&state);
    const std::size_t produced = buffer.size() - state.avail_out;
    decoded.output.append(buffer.data(), produced);
    // BZ_OK with no output and no input left means a stream cut short; without this test the loop
    // would never end. Output alone keeps it going, since more may be waiting inside the decoder.
    if (decoded.result != BZ_OK || (produced == 0 && state.avail_in == 0)) break;
  }
  BZ2_bzDecompressEnd(&state);
  return decoded;
}

std::string RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(random());
  return data;
}

std::string NumberedLines(std::size_t size) {
  std::string data;
  for (int line = 0; data.size() < size; ++line) {
    data += "record " + std::to_string(line) + ": stone_wall.dds lod=2 zone=north/keep\n";
  }
  data.resize(size);
  return data;
}

std::string LongRuns(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string data;
  data.reserve(size);
  while (data.size() < size) {
    // Each run is 200 to 255 bytes long; the resize after the loop cuts the last one to fit.
    data.append(200 + random() % 56, static_cast<char>(random()));
  }
  data.resize(size);
  return data;
}

std::string BytesFromSet(std::size_t size, const std::vector<std::uint8_t>& set,
                         std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  // No byte twice in a row: runs of four would add their length bytes to the set.
  std::size_t previous = 0;
  for (char& c : data) {
    // Steps on by 1 to set.size() − 1 places, so the index never stays where it was. The set needs
    // at least two values, or the remainder would be taken by zero.
    previous = (previous + 1 + random() % (set.size() - 1)) % set.size();
    c = static_cast<char>(set[previous]);
  }
  return data;
}

// A block starts with its magic, CRC, a flag bit and the 24-bit origin
// pointer; then 16 bits say which 16-byte ranges of byte values occur and,
// for each such range, 16 bits which of its bytes do. The block magic
// 0x314159265359 is then: ranges 2, 3, 7, 9 and 15 (0x3141), bytes 0x2_ of
// 0x5926 and bytes 0x3_ of 0x5359.
std::vector<std::uint8_t> BlockMagicSpellingSet() {
  // Bits count from the high end: 0x5926 is 0101 1001 0010 0110, with bits 1, 3, 4, 7, 10, 13 and
  // 14 set, hence 0x21 to 0x2E here. Ranges 7, 9 and 15 just need one byte each.
  return {0x21, 0x23, 0x24, 0x27, 0x2A, 0x2D, 0x2E, 0x31, 0x33,
          0x36, 0x37, 0x39, 0x3B, 0x3C, 0x3F, 0x70, 0x90, 0xF0};
}

// The end magic 0x177245385090: ranges 3, 5, 6, 7, 9, 10, 11 and 14
// (0x1772), bytes 0x3_ of 0x4538 and bytes 0x5_ of 0x5090.
std::vector<std::uint8_t> EndMagicSpellingSet() {
  return {0x31, 0x35, 0x37, 0x3A, 0x3B, 0x3C, 0x51, 0x53,
          0x58, 0x5B, 0x60, 0x70, 0x90, 0xA0, 0xB0, 0xE0};
}

std::vector<std::uint64_t> FindPatternBits(std::string_view stream, std::uint64_t pattern) {
  std::vector<std::uint64_t> found;
  const std::uint64_t bits = stream.size() * 8;
  // Tries every bit offset, because bzip2 blocks do not start on byte boundaries. A stream shorter
  // than 48 bits gives no match.
  for (std::uint64_t first = 0; first + 48 <= bits; ++first) {
    std::uint64_t value = 0;
    for (std::uint64_t bit = first; bit < first + 48; ++bit) {
      value = (value << 1) | ((static_cast<std::uint8_t>(stream[bit / 8]) >> (7 - bit % 8)) & 1U);
    }
    if (value == pattern) found.push_back(first);
  }
  return found;
}

std::string FlipBit(std::string stream, std::uint64_t bit) {
  // Bit 0 is the highest bit of the first byte; bit 11 is in byte 1 under the mask 0x80 >> 3 =
  // 0x10.
  stream[bit / 8] = static_cast<char>(stream[bit / 8] ^ (0x80 >> (bit % 8)));
  return stream;
}

// Flips one block's randomised flag and makes the checksums fit the output that the block then
// decodes to. Each match of the block magic counts as a block, so the data must not contain that
// pattern by chance, and the stream needs an end magic.
std::string RandomiseBlock(std::string stream, std::size_t block) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(stream.data());
  const std::vector<std::uint64_t> blocks = FindPatternBits(stream, kBz2BlockMagic);
  const std::uint64_t end = FindPatternBits(stream, kBz2EndMagic).back();
  const std::uint64_t first = blocks.at(block);
  const std::uint64_t next = block + 1 < blocks.size() ? blocks[block + 1] : end;
  // The flag follows the 48-bit magic and the 32-bit block CRC.
  constexpr int kRandomisedBit = 48 + 32;
  std::vector<std::uint8_t> alone =
      WrapBlock(static_cast<char>(stream[3]), data, first, next - first, true);
  // In the wrapped copy the block comes after the 4-byte stream header, hence 32 bits further on.
  alone[(32 + kRandomisedBit) / 8] ^= 0x80U >> ((32 + kRandomisedBit) % 8);
  // The copy still holds the CRC of the old output, so the decoder's result is left aside and just
  // the bytes are used.
  const std::string output =
      Bz2SerialDecode({reinterpret_cast<const char*>(alone.data()), alone.size()}).output;
  Bz2Crc crc;
  crc.Update(reinterpret_cast<const std::uint8_t*>(output.data()), output.size());

  const auto setBits = [&](std::uint64_t at, std::uint32_t value) {
    for (int i = 0; i < 32; ++i) {
      const bool want = ((value >> (31 - i)) & 1U) != 0;
      // Asks for the stream's data afresh each time, because FlipBit's result replaces the string
      // and an older pointer may no longer be valid.
      if (ReadBits(reinterpret_cast<const std::uint8_t*>(stream.data()), at + i, 1) != want) {
        stream = FlipBit(stream, at + i);
      }
    }
  };
  stream = FlipBit(stream, first + kRandomisedBit);
  setBits(first + 48, crc.Value());
  std::uint32_t combined = 0;
  for (const std::uint64_t at : blocks) {
    const auto blockCrc = static_cast<std::uint32_t>(
        ReadBits(reinterpret_cast<const std::uint8_t*>(stream.data()), at + 48, 32));
    // The stream's checksum is rotated left by one bit before each block CRC is XOR-ed in, so the
    // order of blocks matters. It reads the stored CRCs and must run after the changed one is
    // written.
    combined = ((combined << 1) | (combined >> 31)) ^ blockCrc;
  }
  setBits(end + 48, combined);
  return stream;
}
