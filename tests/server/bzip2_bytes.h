/*
 * Wraps libbz2's one-call buffer functions for strings held whole in memory, throwing
 * std::runtime_error on any failure.
 */
#pragma once

#include <bzlib.h>

#include <stdexcept>
#include <string>
#include <string_view>

// One-shot bzip2 for test data (block size 9, like the server's tree).
inline std::string Bz2Compress(std::string_view bytes) {
  // bzip2 needs room for the input plus 1% and 600 bytes; the extra byte covers the division
  // rounding down. Five bytes get 606.
  std::string compressed(bytes.size() + bytes.size() / 100 + 601, '\0');
  // Goes in as the buffer's capacity and comes back as the bytes used, to which the string is then
  // cut.
  auto length = static_cast<unsigned int>(compressed.size());
  if (BZ2_bzBuffToBuffCompress(compressed.data(), &length, const_cast<char*>(bytes.data()),
                               static_cast<unsigned int>(bytes.size()), 9, 0, 0) != BZ_OK) {
    throw std::runtime_error("bzip2 compression failed");
  }
  compressed.resize(length);
  return compressed;
}

// Decompresses one stream whose content is at most maxSize bytes.
inline std::string Bz2Decompress(std::string_view compressed, std::size_t maxSize) {
  std::string bytes(maxSize, '\0');
  auto length = static_cast<unsigned int>(bytes.size());
  // Content longer than maxSize does not fit the buffer and fails here, so it is never returned
  // truncated.
  if (BZ2_bzBuffToBuffDecompress(bytes.data(), &length, const_cast<char*>(compressed.data()),
                                 static_cast<unsigned int>(compressed.size()), 0, 0) != BZ_OK) {
    throw std::runtime_error("not a bzip2 stream of at most the expected size");
  }
  bytes.resize(length);
  return bytes;
}
