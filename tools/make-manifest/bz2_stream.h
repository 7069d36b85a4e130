#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

// Receives compressed bytes in order.
using Bz2Output = std::function<void(const char* data, std::size_t size)>;

// One bzip2 stream (block size 9) compressed from content given piece by piece.
class Bz2StreamCompressor {
 public:
  Bz2StreamCompressor();
  ~Bz2StreamCompressor();
  Bz2StreamCompressor(const Bz2StreamCompressor&) = delete;
  Bz2StreamCompressor& operator=(const Bz2StreamCompressor&) = delete;

  // Compresses the next piece, the last one when `last` (which ends the
  // stream), and hands what is ready to output.
  void Compress(std::string_view piece, bool last, const Bz2Output& output);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};
