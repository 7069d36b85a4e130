/*
 * Makes zstd frames of several shapes: with or without the content size in the header, left
 * unended, or skippable. MakeCompressor applies the options; the data is then compressed either in
 * one call or through the stream calls. An error from libzstd fails the running test but does not
 * throw.
 */
#include "support/zstd_frames.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <memory>

namespace {

struct FreeCompressor {
  void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};
using Compressor = std::unique_ptr<ZSTD_CCtx, FreeCompressor>;

// libzstd returns sizes and error codes in the same type, and ZSTD_isError tells them apart.
void Expect(std::size_t result) {
  EXPECT_FALSE(ZSTD_isError(result)) << ZSTD_getErrorName(result);
}

Compressor MakeCompressor(const ZstdFrameOptions& options) {
  Compressor compressor(ZSTD_createCCtx());
  Expect(ZSTD_CCtx_setParameter(compressor.get(), ZSTD_c_compressionLevel, options.level));
  Expect(ZSTD_CCtx_setParameter(compressor.get(), ZSTD_c_windowLog, options.windowLog));
  Expect(ZSTD_CCtx_setParameter(compressor.get(), ZSTD_c_checksumFlag, options.checksum ? 1 : 0));
  if (!options.prefix.empty()) {
    // The prefix is referenced, not copied, so its bytes must stay alive until the frame is
    // compressed. It applies to the next frame only.
    Expect(ZSTD_CCtx_refPrefix(compressor.get(), options.prefix.data(), options.prefix.size()));
  }
  return compressor;
}

// Compresses data with the stream calls, ending the frame with `end`.
std::string CompressStreaming(ZSTD_CCtx* compressor, std::string_view data, ZSTD_EndDirective end) {
  // The loop below never enlarges this buffer, so it has to hold the whole frame from the start.
  std::string frame(ZSTD_compressBound(data.size()) + 1024, '\0');
  ZSTD_outBuffer out{frame.data(), frame.size(), 0};
  ZSTD_inBuffer in{data.data(), data.size(), 0};
  // A first call that does not end the frame leaves its length unknown.
  Expect(ZSTD_compressStream2(compressor, &out, &in, ZSTD_e_continue));
  std::size_t left = 0;
  do {
    // The result is the number of bytes still waiting to be written out; zero means that the flush
    // or the end is complete.
    left = ZSTD_compressStream2(compressor, &out, &in, end);
    Expect(left);
  } while (left != 0 && !ZSTD_isError(left));
  frame.resize(out.pos);
  return frame;
}

}  // namespace

std::string ZstdCompress(std::string_view data, const ZstdFrameOptions& options) {
  const Compressor compressor = MakeCompressor(options);
  if (!options.contentSize) return CompressStreaming(compressor.get(), data, ZSTD_e_end);
  std::string frame(ZSTD_compressBound(data.size()), '\0');
  // This call knows the whole length up front and can therefore write it into the header.
  const std::size_t size =
      ZSTD_compress2(compressor.get(), frame.data(), frame.size(), data.data(), data.size());
  Expect(size);
  // An error code read as a size would be a huge number, so a failure gives an empty frame.
  frame.resize(ZSTD_isError(size) ? 0 : size);
  return frame;
}

std::string ZstdUnendedFrame(std::string_view data) {
  const Compressor compressor = MakeCompressor({});
  // Flushing writes out all the data given so far but marks no block as the last.
  return CompressStreaming(compressor.get(), data, ZSTD_e_flush);
}

std::string ZstdSkippableFrame(std::string_view content) {
  std::string frame = {'\x50', '\x2A', '\x4D', '\x18'};  // the first of the sixteen magics
  // The length follows as four bytes, lowest first: 300 bytes of content give 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) {
    frame += static_cast<char>((content.size() >> shift) & 0xff);
  }
  return frame.append(content);
}
