#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/bzip2/bz2_crc.h"
#include "engine/bzip2/bz2_huffman_table.h"
#include "platform/large_pages.h"

class Bz2BitReader;

// Decodes one bzip2 block straight from the stream's bytes, in two steps:
// Prepare reads the block's symbols and undoes the move-to-front step, with
// the checks libbz2 makes while reading, in its order; Produce then undoes
// the Burrows-Wheeler and the run-length steps into the caller's buffer, in
// pieces of any size (a block can grow to tens of megabytes), and the block
// CRC is checked once all is out. One decoder serves block after block; it
// keeps about 5 bytes per byte of the largest block (4.5 MB at level 9).
class Bz2BlockDecoder {
 public:
  enum class Prepared {
    Done,           // the symbols are read; BlockEndBit() tells where they ended
    NeedsMoreBits,  // the block goes on at or past endBit (or a check needs bits there)
    Damaged,        // a check failed on the bits before endBit
    Randomised,     // the obsolete randomised form, which this decoder leaves to libbz2
  };

  // data holds the stream's bits (numbered from the highest bit of data[0])
  // up to endBit, and is read up to byte (endBit + 7) / 8. firstBit is where
  // the block magic starts; level is the stream's block-size digit (1-9).
  Prepared Prepare(const std::uint8_t* data, std::uint64_t firstBit, std::uint64_t endBit,
                   int level);

  // After Done: the bit after the block's last, and the CRC the block stores.
  std::uint64_t BlockEndBit() const { return blockEndBit_; }
  std::uint32_t StoredCrc() const { return storedCrc_; }

  // After Done: writes the next output bytes, at most capacity of them, and
  // returns their count; 0 once all is out.
  std::size_t Produce(std::uint8_t* out, std::size_t capacity);
  // Once Produce returned 0: the output was whole (the run-length step ended
  // cleanly) and its CRC is the stored one.
  bool Intact() const { return intact_; }

 private:
  Prepared ReadTables(Bz2BitReader& reader, std::uint64_t endBit);
  Prepared ReadSymbols(Bz2BitReader& reader, std::uint64_t endBit);
  void InvertBwt();

  std::uint32_t maxBlock_ = 0;
  std::uint64_t blockEndBit_ = 0;
  std::uint32_t storedCrc_ = 0;
  std::uint32_t origin_ = 0;

  // The tables.
  int usedBytes_ = 0;
  std::array<std::uint8_t, 256> bytes_{};  // symbol to byte, for the bytes the block uses
  int groups_ = 0;
  int selectorCount_ = 0;
  std::vector<std::uint8_t> selectors_;
  std::array<Bz2HuffmanTable, 6> tables_{};

  // The block after the move-to-front step: a byte in the low 8 bits of each
  // entry, the Burrows-Wheeler link above them.
  platform::LargePageWords entries_;
  std::uint32_t blockSize_ = 0;
  std::array<std::uint32_t, 256> counts_{};

  // Producing: the block's bytes in order, before the run-length step.
  std::vector<std::uint8_t> ordered_;
  std::uint32_t read_ = 0;
  int runLength_ = 0;  // equal bytes in a row, up to 4, before a count
  std::uint8_t last_ = 0;
  std::uint32_t copies_ = 0;  // copies of last_ still to write
  Bz2Crc crc_;
  bool finished_ = false;
  bool intact_ = false;
};
