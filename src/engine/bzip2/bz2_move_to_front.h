#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The move-to-front list of a bzip2 block's bytes. Taking the byte at an
// index moves the bytes before it one place up, sixteen at a time: each
// piece of the list is read before it is written, in whole pieces, so no
// read waits on a store it only partly overlaps (which a byte-wise or
// word-wise move does on every long index).
class Bz2MoveToFront {
 public:
  // The list starts as these count bytes, in order.
  void Reset(const std::uint8_t* bytes, int count) {
    list_.fill(0);
    std::memcpy(list_.data(), bytes, static_cast<std::size_t>(count));
  }

  std::uint8_t Front() const { return list_[0]; }

  // Returns the byte at index and moves it to the front.
  std::uint8_t Take(std::size_t index) {
    const std::uint8_t byte = list_[index];
#if defined(__SSE2__)
    auto* const pieces = reinterpret_cast<__m128i*>(list_.data());
    std::size_t piece = index / 16;
    // In the piece holding the index, the bytes after it stay where they are.
    __m128i stay =
        _mm_cmpgt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                       _mm_set1_epi8(static_cast<char>(index % 16)));
    __m128i current = _mm_load_si128(pieces + piece);
    for (; piece > 0; --piece) {
      const __m128i below = _mm_load_si128(pieces + piece - 1);
      const __m128i up = _mm_or_si128(_mm_slli_si128(current, 1), _mm_srli_si128(below, 15));
      _mm_store_si128(pieces + piece,
                      _mm_or_si128(_mm_andnot_si128(stay, up), _mm_and_si128(stay, current)));
      stay = _mm_setzero_si128();
      current = below;
    }
    const __m128i up = _mm_or_si128(_mm_slli_si128(current, 1), _mm_cvtsi32_si128(byte));
    _mm_store_si128(pieces, _mm_or_si128(_mm_andnot_si128(stay, up), _mm_and_si128(stay, current)));
#else
    std::memmove(list_.data() + 1, list_.data(), index);
    list_[0] = byte;
#endif
    return byte;
  }

 private:
  alignas(16) std::array<std::uint8_t, 256> list_{};
};
