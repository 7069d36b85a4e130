#pragma once

#include <cstdint>
#include <cstring>

// Reads a bzip2 stream's bits, highest bit of each byte first, from any bit
// position, 64 at a time. Past the bytes it may read it gives zero bits, so
// that a decoder can read on and then tell from Position() whether it went
// beyond its limit.
class Bz2BitReader {
 public:
  // data is readable up to byte endByte (exclusive).
  Bz2BitReader(const std::uint8_t* data, std::uint64_t firstBit, std::uint64_t endByte)
      : data_(data), endByte_(endByte), next_(firstBit / 8) {
    Refill();
    Skip(static_cast<int>(firstBit % 8));
  }

  // Makes at least 56 bits available.
  void Refill() {
    if (count_ >= 56) return;
    if (next_ + 8 <= endByte_) {
      std::uint64_t word = 0;
      std::memcpy(&word, data_ + next_, sizeof word);
      bits_ |= __builtin_bswap64(word) >> count_;
      next_ += (63 - static_cast<std::uint64_t>(count_)) >> 3U;
      count_ |= 56;
      return;
    }
    while (count_ <= 56) {
      const std::uint64_t byte = next_ < endByte_ ? data_[next_] : 0;
      bits_ |= byte << (56 - count_);
      ++next_;
      count_ += 8;
    }
  }

  // The available bits, the next one highest. Call Refill first.
  std::uint64_t Peek() const { return bits_; }
  void Skip(int count) {
    bits_ <<= static_cast<unsigned>(count);
    count_ -= count;
  }
  // The next count (at most 32) bits as a number.
  std::uint32_t Read(int count) {
    Refill();
    const auto value = static_cast<std::uint32_t>(bits_ >> (64 - count));
    Skip(count);
    return value;
  }
  bool ReadBit() { return Read(1) != 0; }

  // The bit position of the next bit to read.
  std::uint64_t Position() const { return next_ * 8 - static_cast<std::uint64_t>(count_); }

 private:
  const std::uint8_t* data_;
  std::uint64_t endByte_;
  std::uint64_t next_;      // the next byte to load
  std::uint64_t bits_ = 0;  // loaded bits, the next one highest
  int count_ = 0;           // loaded bits not yet read
};
