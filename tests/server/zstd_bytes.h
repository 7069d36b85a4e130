#pragma once

#include <zstd.h>

#include <stdexcept>
#include <string>
#include <string_view>

// One-shot zstd for test data.
inline std::string ZstdCompress(std::string_view bytes) {
  std::string compressed(ZSTD_compressBound(bytes.size()), '\0');
  const std::size_t length =
      ZSTD_compress(compressed.data(), compressed.size(), bytes.data(), bytes.size(), 3);
  if (ZSTD_isError(length)) throw std::runtime_error("zstd compression failed");
  compressed.resize(length);
  return compressed;
}

// Decodes one whole frame, with the old content as reference prefix when one
// is given (a patch), accepting windows up to 2^windowLogMax. Throws unless
// the frame decodes completely, its checksum holds and nothing follows it.
inline std::string ZstdDecompress(std::string_view frame, int windowLogMax,
                                  std::string_view reference = {}) {
  ZSTD_DCtx* const context = ZSTD_createDCtx();
  ZSTD_DCtx_setParameter(context, ZSTD_d_windowLogMax, windowLogMax);
  if (!reference.empty()) ZSTD_DCtx_refPrefix(context, reference.data(), reference.size());
  std::string content;
  std::string buffer(ZSTD_DStreamOutSize(), '\0');
  ZSTD_inBuffer input{frame.data(), frame.size(), 0};
  std::size_t remaining = 1;
  while (remaining != 0 && !ZSTD_isError(remaining)) {
    ZSTD_outBuffer output{buffer.data(), buffer.size(), 0};
    remaining = ZSTD_decompressStream(context, &output, &input);
    content.append(buffer.data(), output.pos);
    if (remaining != 0 && output.pos == 0 && input.pos == input.size) break;  // cut short
  }
  ZSTD_freeDCtx(context);
  if (remaining != 0 || input.pos != input.size) {
    throw std::runtime_error("not one whole zstd frame");
  }
  return content;
}
