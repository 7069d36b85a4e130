/*
 * Copies runs of bits between positions that need not be byte-aligned. Reading and range copying
 * go bit by bit only up to a byte boundary and at the tail, and move whole bytes between.
 * AppendRange uses ReadBits and Append for its edges.
 */
#include "engine/bzip2/bz2_bits.h"

#include <cstddef>
#include <utility>

std::uint64_t ReadBits(const std::uint8_t* data, std::uint64_t first, int count) {
  std::uint64_t value = 0;
  const std::uint64_t end = first + static_cast<std::uint64_t>(count);
  std::uint64_t bit = first;
  // Whole bytes where they fit, single bits at the edges.
  while (bit < end && bit % 8 != 0) {
    value = (value << 1) | ((data[bit / 8] >> (7 - bit % 8)) & 1U);
    ++bit;
  }
  // Bits 6 to 18, for example, take two single bits before this loop, one byte in it and three
  // single bits after it.
  for (; bit + 8 <= end; bit += 8) value = (value << 8) | data[bit / 8];
  for (; bit < end; ++bit) value = (value << 1) | ((data[bit / 8] >> (7 - bit % 8)) & 1U);
  return value;
}

void BitAppender::Append(std::uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    // A new byte starts at zero, so only the one bits need writing.
    if (bits_ % 8 == 0) bytes_.push_back(0);
    if (((value >> i) & 1U) != 0) bytes_.back() |= static_cast<std::uint8_t>(0x80U >> (bits_ % 8));
    ++bits_;
  }
}

void BitAppender::AppendRange(const std::uint8_t* data, std::uint64_t first, std::uint64_t count) {
  std::uint64_t done = 0;
  // Until this string is byte-aligned, then a byte at a time from two source
  // bytes, then the rest bit by bit.
  while (done < count && bits_ % 8 != 0) {
    Append(ReadBits(data, first + done, 1), 1);
    ++done;
  }
  const std::uint64_t wholeBytes = (count - done) / 8;
  const std::uint8_t* source = data + (first + done) / 8;
  const unsigned shift = (first + done) % 8;
  const std::size_t at = bytes_.size();
  bytes_.resize(at + wholeBytes);
  std::uint8_t* out = bytes_.data() + at;
  // At shift 0 the other branch would read source[i + 1] for no bits, perhaps past the end of
  // data.
  if (shift == 0) {
    for (std::uint64_t i = 0; i < wholeBytes; ++i) out[i] = source[i];
  } else {
    for (std::uint64_t i = 0; i < wholeBytes; ++i) {
      // With shift 3, the low five bits of one byte are followed by the top three of the next.
      out[i] = static_cast<std::uint8_t>((source[i] << shift) | (source[i + 1] >> (8 - shift)));
    }
  }
  bits_ += wholeBytes * 8;
  done += wholeBytes * 8;
  if (done < count) {
    const int rest = static_cast<int>(count - done);
    Append(ReadBits(data, first + done, rest), rest);
  }
}

std::vector<std::uint8_t> BitAppender::Take() {
  bits_ = 0;
  return std::move(bytes_);
}
