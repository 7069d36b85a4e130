#include "engine/zstd/zstd_stream_decoder.h"

#include <zstd.h>

#include <algorithm>
#include <vector>

#include "engine/zstd/zstd_decoder_handle.h"
#include "engine/zstd/zstd_format.h"
#include "platform/exception.h"

namespace {

constexpr std::size_t kPieceSize = std::size_t{128} * 1024;

ZstdResult Damaged(std::size_t used, std::string error) {
  return {ZstdStatus::Damaged, used, std::move(error)};
}

}  // namespace

struct ZstdStreamDecoder::Context {
  ZstdDecoderHandle decoder = MakeZstdDecoder(kZstdStreamWindowLog);
  std::vector<char> piece = std::vector<char>(kPieceSize);
  // How many of the magic's bytes the frame has shown so far. libzstd would
  // skip a skippable frame, and read a legacy one, as if it were the stream's
  // frame; the magic check refuses both.
  std::size_t magicSeen = 0;
};

ZstdStreamDecoder::ZstdStreamDecoder() : context_(std::make_unique<Context>()) {}

ZstdStreamDecoder::~ZstdStreamDecoder() = default;

void ZstdStreamDecoder::Start() {
  // Keeps the window limit, which is a parameter, not part of the session.
  LAUNCHER_ASSERT(!ZSTD_isError(ZSTD_DCtx_reset(context_->decoder.get(), ZSTD_reset_session_only)));
  context_->magicSeen = 0;
  totalIn_ = 0;
}

ZstdResult ZstdStreamDecoder::Decode(const char* data, std::size_t length, const ZstdSink& sink) {
  const std::size_t magicBytes = std::min(length, kZstdMagic.size() - context_->magicSeen);
  if (std::string_view(data, magicBytes) != kZstdMagic.substr(context_->magicSeen, magicBytes)) {
    return Damaged(0, "not a zstd frame");
  }
  context_->magicSeen += magicBytes;

  ZSTD_inBuffer input{data, length, 0};
  const auto taken = [&] {
    totalIn_ += static_cast<std::int64_t>(input.pos);
    return input.pos;
  };
  while (true) {
    ZSTD_outBuffer output{context_->piece.data(), context_->piece.size(), 0};
    const std::size_t next = ZSTD_decompressStream(context_->decoder.get(), &output, &input);
    if (ZSTD_isError(next)) return Damaged(taken(), ZSTD_getErrorName(next));
    if (output.pos > 0 && !sink(context_->piece.data(), output.pos)) {
      return {ZstdStatus::OutputRefused, taken(), {}};
    }
    // libzstd stops at the frame's end: whatever input is left is not the frame's.
    if (next == 0) return {ZstdStatus::Complete, taken(), {}};
    // A piece left with room means libzstd has handed over all it can from these bytes.
    if (input.pos == input.size && output.pos < output.size) {
      return {ZstdStatus::Going, taken(), {}};
    }
  }
}

ZstdResult ZstdStreamDecoder::DecodeWhole(std::string_view stream, const ZstdSink& sink) {
  Start();
  ZstdResult result = Decode(stream.data(), stream.size(), sink);
  if (result.status == ZstdStatus::Going)
    return Damaged(result.used, "the stream ends inside its frame");
  if (result.status == ZstdStatus::Complete && result.used < stream.size()) {
    return Damaged(result.used, "bytes follow the frame");
  }
  return result;
}
