#include "engine/bzip2/bz2_block_decoder.h"

#include <algorithm>
#include <cstring>

#include "engine/bzip2/bz2_bit_reader.h"
#include "engine/bzip2/bz2_move_to_front.h"

namespace {

constexpr int kMagicBits = 48;
constexpr int kGroupSize = 50;  // symbols coded with one table
constexpr int kMaxGroups = 6;
constexpr int kMaxSelectors = 18'002;  // more are read but not kept, as libbz2 does
constexpr std::uint32_t kMaxRunWeight = 2U * 1024 * 1024;
constexpr int kRunA = 0;
constexpr int kRunB = 1;

}  // namespace

Bz2BlockDecoder::Prepared Bz2BlockDecoder::Prepare(const std::uint8_t* data, std::uint64_t firstBit,
                                                   std::uint64_t endBit, int level) {
  maxBlock_ = 100'000U * static_cast<std::uint32_t>(level);
  finished_ = false;
  intact_ = false;
  Bz2BitReader reader(data, firstBit, (endBit + 7) / 8);
  reader.Read(kMagicBits / 2);
  reader.Read(kMagicBits / 2);
  storedCrc_ = reader.Read(32);
  const bool randomised = reader.ReadBit();
  if (reader.Position() > endBit) return Prepared::NeedsMoreBits;
  if (randomised) return Prepared::Randomised;
  origin_ = reader.Read(24);
  if (reader.Position() > endBit) return Prepared::NeedsMoreBits;
  if (origin_ > 10 + maxBlock_) return Prepared::Damaged;
  const Prepared tables = ReadTables(reader, endBit);
  if (tables != Prepared::Done) return tables;
  const Prepared symbols = ReadSymbols(reader, endBit);
  if (symbols != Prepared::Done) return symbols;
  InvertBwt();
  return Prepared::Done;
}

Bz2BlockDecoder::Prepared Bz2BlockDecoder::ReadTables(Bz2BitReader& reader, std::uint64_t endBit) {
  // Reading on past endBit gives zero bits, which end every loop below; a
  // failed check counts as damage only when its bits came before endBit.
  const auto failed = [&](int moreBits) {
    return reader.Position() + static_cast<std::uint64_t>(moreBits) > endBit
               ? Prepared::NeedsMoreBits
               : Prepared::Damaged;
  };
  // The bytes the block uses: a bit per 16, then a bit per byte of each 16 used.
  const std::uint32_t sixteens = reader.Read(16);
  usedBytes_ = 0;
  for (int high = 0; high < 16; ++high) {
    if ((sixteens & (0x8000U >> high)) == 0) continue;
    const std::uint32_t low = reader.Read(16);
    for (int bit = 0; bit < 16; ++bit) {
      if ((low & (0x8000U >> bit)) != 0) {
        bytes_[static_cast<std::size_t>(usedBytes_++)] = static_cast<std::uint8_t>(high * 16 + bit);
      }
    }
  }
  if (reader.Position() > endBit) return Prepared::NeedsMoreBits;
  if (usedBytes_ == 0) return Prepared::Damaged;
  const int symbolCount = usedBytes_ + 2;

  groups_ = static_cast<int>(reader.Read(3));
  if (reader.Position() > endBit) return Prepared::NeedsMoreBits;
  if (groups_ < 2 || groups_ > kMaxGroups) return Prepared::Damaged;
  selectorCount_ = static_cast<int>(reader.Read(15));
  if (reader.Position() > endBit) return Prepared::NeedsMoreBits;
  if (selectorCount_ < 1) return Prepared::Damaged;

  // Each selector is a move-to-front index over the tables, in unary.
  selectors_.resize(kMaxSelectors);
  std::array<std::uint8_t, kMaxGroups> order = {0, 1, 2, 3, 4, 5};
  for (int i = 0; i < selectorCount_; ++i) {
    int index = 0;
    while (reader.ReadBit()) {
      if (++index >= groups_) return failed(0);
    }
    if (i >= kMaxSelectors) continue;
    const std::uint8_t table = order[static_cast<std::size_t>(index)];
    for (int k = index; k > 0; --k) order[static_cast<std::size_t>(k)] = order[k - 1U];
    order[0] = table;
    selectors_[static_cast<std::size_t>(i)] = table;
  }
  selectorCount_ = std::min(selectorCount_, kMaxSelectors);
  if (reader.Position() > endBit) return Prepared::NeedsMoreBits;

  // Each table's code lengths: a start, then per symbol steps up or down.
  std::array<std::uint8_t, Bz2HuffmanTable::kMaxSymbols> lengths{};
  for (int table = 0; table < groups_; ++table) {
    auto length = static_cast<int>(reader.Read(5));
    for (int symbol = 0; symbol < symbolCount; ++symbol) {
      while (true) {
        if (length < 1 || length > Bz2HuffmanTable::kMaxCodeBits) return failed(0);
        if (!reader.ReadBit()) break;
        length += reader.ReadBit() ? -1 : 1;
      }
      lengths[static_cast<std::size_t>(symbol)] = static_cast<std::uint8_t>(length);
    }
    tables_[static_cast<std::size_t>(table)].Build(lengths.data(), symbolCount);
  }
  if (reader.Position() > endBit) return Prepared::NeedsMoreBits;
  return Prepared::Done;
}

Bz2BlockDecoder::Prepared Bz2BlockDecoder::ReadSymbols(Bz2BitReader& reader, std::uint64_t endBit) {
  const auto failed = [&](int moreBits) {
    return reader.Position() + static_cast<std::uint64_t>(moreBits) > endBit
               ? Prepared::NeedsMoreBits
               : Prepared::Damaged;
  };
  entries_.Reserve(maxBlock_);
  std::uint32_t* const entries = entries_.Data();
  counts_.fill(0);
  Bz2MoveToFront front;
  front.Reset(bytes_.data(), usedBytes_);
  const int endOfBlock = usedBytes_ + 1;

  std::uint32_t size = 0;
  std::uint32_t run = 0;        // a run of the front byte, in RUNA/RUNB digits
  std::uint32_t runWeight = 1;  // the next digit's weight: 1 when no run is open
  int group = 0;
  int groupLeft = 0;
  const Bz2HuffmanTable* table = nullptr;
  while (true) {
    if (groupLeft == 0) {
      if (reader.Position() > endBit) return Prepared::NeedsMoreBits;
      if (group >= selectorCount_) return Prepared::Damaged;
      table = &tables_[selectors_[static_cast<std::size_t>(group++)]];
      groupLeft = kGroupSize;
    }
    --groupLeft;
    reader.Refill();
    const Bz2HuffmanTable::Symbol symbol = table->Decode(reader.Peek());
    if (symbol.bits == 0) return failed(Bz2HuffmanTable::kMaxCodeBits + 1);
    reader.Skip(symbol.bits);

    if (symbol.value == kRunA || symbol.value == kRunB) {
      if (runWeight >= kMaxRunWeight) return failed(0);
      run += runWeight << static_cast<unsigned>(symbol.value);
      runWeight <<= 1;
      continue;
    }
    if (runWeight > 1) {
      const std::uint8_t byte = front.Front();
      counts_[byte] += run;
      if (run > maxBlock_ - size) return failed(0);
      std::fill_n(entries + size, run, byte);
      size += run;
      run = 0;
      runWeight = 1;
    }
    if (symbol.value == endOfBlock) break;
    if (size >= maxBlock_) return failed(0);
    const std::uint8_t byte = front.Take(static_cast<std::size_t>(symbol.value - 1));
    ++counts_[byte];
    entries[size++] = byte;
  }
  if (reader.Position() > endBit) return Prepared::NeedsMoreBits;
  if (origin_ >= size) return Prepared::Damaged;
  blockSize_ = size;
  blockEndBit_ = reader.Position();
  return Prepared::Done;
}

// Links every entry to the next in the output (entry i, the i-th byte of
// the sorted block, is followed by the byte whose entry the link names),
// then follows the links into the block's bytes in output order: a loop of
// dependent loads alone, which the run-length step would slow down. (Two
// chains at once, from both ends, measured slower: twice the memory.)
void Bz2BlockDecoder::InvertBwt() {
  std::array<std::uint32_t, 256> next{};
  std::uint32_t sum = 0;
  for (std::size_t byte = 0; byte < next.size(); ++byte) {
    next[byte] = sum;
    sum += counts_[byte];
  }
  if (ordered_.size() < blockSize_) ordered_.resize(maxBlock_);
  std::uint32_t* const entries = entries_.Data();
  const std::uint32_t size = blockSize_;
  for (std::uint32_t i = 0; i < size; ++i) {
    entries[next[entries[i] & 0xffU]++] |= i << 8;
  }
  // The entry at origin_ holds the block's last byte; its link, the first.
  std::uint8_t* const ordered = ordered_.data();
  std::uint32_t position = entries[origin_] >> 8;
  for (std::uint32_t i = 0; i < size; ++i) {
    const std::uint32_t entry = entries[position];
    ordered[i] = static_cast<std::uint8_t>(entry);
    position = entry >> 8;
  }
  read_ = 0;
  runLength_ = 0;
  copies_ = 0;
  crc_ = Bz2Crc();
}

std::size_t Bz2BlockDecoder::Produce(std::uint8_t* out, std::size_t capacity) {
  const std::uint8_t* const ordered = ordered_.data();
  std::size_t written = 0;
  while (written < capacity) {
    if (copies_ > 0) {
      const std::size_t count = std::min<std::size_t>(copies_, capacity - written);
      std::memset(out + written, last_, count);
      written += count;
      copies_ -= static_cast<std::uint32_t>(count);
      continue;
    }
    // Bytes as they are, until four equal ones in a row are followed by a
    // count of further copies.
    const std::size_t stop =
        written + std::min<std::size_t>(capacity - written, blockSize_ - read_);
    if (written == stop) break;
    while (written < stop) {
      const std::uint8_t byte = ordered[read_++];
      if (runLength_ == 4) {
        copies_ = byte;
        runLength_ = 0;
        break;
      }
      runLength_ = (byte == last_ ? runLength_ : 0) + 1;
      last_ = byte;
      out[written++] = byte;
    }
  }
  crc_.Update(out, written);
  if (!finished_ && read_ == blockSize_ && copies_ == 0) {
    finished_ = true;
    // Four equal bytes at the block's end lack their count.
    intact_ = runLength_ != 4 && crc_.Value() == storedCrc_;
  }
  return written;
}
