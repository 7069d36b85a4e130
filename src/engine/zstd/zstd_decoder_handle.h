#pragma once

#include <memory>

// libzstd's decoding context, owned by one unique_ptr; zstd.h stays in the
// .cpp files that call the library.
struct ZSTD_DCtx_s;

struct ZstdDecoderFree {
  void operator()(ZSTD_DCtx_s* context) const;
};
using ZstdDecoderHandle = std::unique_ptr<ZSTD_DCtx_s, ZstdDecoderFree>;

// A fresh context that refuses frames whose window exceeds 2^windowLogMax
// bytes. Raises an assertion failure when libzstd cannot make one.
ZstdDecoderHandle MakeZstdDecoder(int windowLogMax);
