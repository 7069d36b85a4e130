/*
 * Builds decoding contexts whose window limit is set before a caller gets them.
 */
#include "engine/zstd/zstd_decoder_handle.h"

#include <zstd.h>

#include "platform/exception.h"

void ZstdDecoderFree::operator()(ZSTD_DCtx_s* context) const {
  ZSTD_freeDCtx(context);
}

ZstdDecoderHandle MakeZstdDecoder(int windowLogMax) {
  ZstdDecoderHandle context(ZSTD_createDCtx());
  LAUNCHER_ASSERT(context != nullptr);
  // libzstd rejects a windowLogMax outside its own bounds, which fails here.
  LAUNCHER_ASSERT(
      !ZSTD_isError(ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax, windowLogMax)));
  return context;
}
