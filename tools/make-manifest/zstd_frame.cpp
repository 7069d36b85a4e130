/*
 * Streams content through one libzstd context into a reused buffer, which goes to the caller's
 * output whenever it holds bytes. The constructor sets the parameters, the pledged size and the
 * reference, all of which must be in place before the first Compress call starts the frame.
 */
#include "zstd_frame.h"

#include <zstd.h>

#include <string>
#include <vector>

#include "platform/exception.h"

namespace {

// libzstd returns sizes and error codes in the same integer, so each result passes through here
// before it is used.
void Check(std::size_t result) {
  if (ZSTD_isError(result)) {
    throw platform::Exception(std::string("zstd compression failed: ") + ZSTD_getErrorName(result));
  }
}

}  // namespace

struct ZstdFrameCompressor::Context {
  std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> stream{ZSTD_createCCtx(), ZSTD_freeCCtx};
  std::vector<char> buffer = std::vector<char>(ZSTD_CStreamOutSize());
};

ZstdFrameCompressor::ZstdFrameCompressor(const ZstdFrameSettings& settings)
    : context_(std::make_unique<Context>()) {
  ZSTD_CCtx* const stream = context_->stream.get();
  LAUNCHER_ASSERT(stream != nullptr);
  Check(ZSTD_CCtx_setParameter(stream, ZSTD_c_compressionLevel, kZstdLevel));
  Check(ZSTD_CCtx_setParameter(stream, ZSTD_c_windowLog, settings.windowLog));
  Check(ZSTD_CCtx_setParameter(stream, ZSTD_c_enableLongDistanceMatching,
                               settings.longDistanceMatching ? 1 : 0));
  Check(ZSTD_CCtx_setParameter(stream, ZSTD_c_checksumFlag, 1));
  Check(ZSTD_CCtx_setParameter(stream, ZSTD_c_contentSizeFlag, 1));
  Check(ZSTD_CCtx_setParameter(stream, ZSTD_c_nbWorkers, static_cast<int>(settings.workers)));
  Check(ZSTD_CCtx_setPledgedSrcSize(stream, settings.contentSize));
  if (!settings.reference.empty()) {
    // The prefix is referenced, not copied, and holds for the next frame only.
    Check(ZSTD_CCtx_refPrefix(stream, settings.reference.data(), settings.reference.size()));
  }
}

// Defined here because unique_ptr needs the complete Context to delete it.
ZstdFrameCompressor::~ZstdFrameCompressor() = default;

bool ZstdFrameCompressor::Compress(std::string_view piece, bool last, const ZstdOutput& output) {
  ZSTD_inBuffer input{piece.data(), piece.size(), 0};
  // With ZSTD_e_continue libzstd may hold input back, so a piece can produce no output until a
  // later one.
  const ZSTD_EndDirective mode = last ? ZSTD_e_end : ZSTD_e_continue;
  for (;;) {
    ZSTD_outBuffer out{context_->buffer.data(), context_->buffer.size(), 0};
    const std::size_t remaining = ZSTD_compressStream2(context_->stream.get(), &out, &input, mode);
    Check(remaining);
    // Stopping here leaves the frame incomplete.
    if (out.pos > 0 && !output(context_->buffer.data(), out.pos)) return false;
    // Done with the piece when all of it is taken; with the last one, when
    // the frame is flushed whole.
    if (last ? remaining == 0 : input.pos == input.size) return true;
  }
}
