#include "engine/zstd/zstd_stream_decoder.h"

// ZSTD_FRAMEHEADERSIZE_MAX is in libzstd's experimental part.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <algorithm>
#include <string>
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
  // The frame's first bytes, up to a whole header. Their magic is checked as
  // they come: libzstd would skip a skippable frame, and read a legacy one, as
  // if it were the stream's frame.
  std::string header;
  // The output's size is checked against the header's content size at the
  // frame's end: libzstd 1.5.4's stream decoder lets a frame whose last block
  // is empty end with another size than it names.
  std::uint64_t produced = 0;

  bool StartsAsAFrame(const char* data, std::size_t length) {
    const std::size_t added = std::min(length, ZSTD_FRAMEHEADERSIZE_MAX - header.size());
    header.append(data, added);
    return CheckZstdStart(header) != ZstdStart::Other;
  }

  bool MadeWhatTheHeaderNames() const {
    const unsigned long long named = ZSTD_getFrameContentSize(header.data(), header.size());
    return named == ZSTD_CONTENTSIZE_UNKNOWN || named == produced;
  }
};

ZstdStreamDecoder::ZstdStreamDecoder() : context_(std::make_unique<Context>()) {}

ZstdStreamDecoder::~ZstdStreamDecoder() = default;

void ZstdStreamDecoder::Start() {
  // Keeps the window limit, which is a parameter, not part of the session.
  LAUNCHER_ASSERT(!ZSTD_isError(ZSTD_DCtx_reset(context_->decoder.get(), ZSTD_reset_session_only)));
  context_->header.clear();
  context_->produced = 0;
  totalIn_ = 0;
}

ZstdResult ZstdStreamDecoder::Decode(const char* data, std::size_t length, const ZstdSink& sink) {
  if (!context_->StartsAsAFrame(data, length)) return Damaged(0, "not a zstd frame");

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
    context_->produced += output.pos;
    // libzstd stops at the frame's end: whatever input is left is not the frame's.
    if (next == 0) {
      if (!context_->MadeWhatTheHeaderNames()) {
        return Damaged(taken(), "the frame's content is not the size its header names");
      }
      return {ZstdStatus::Complete, taken(), {}};
    }
    // A piece left with room means libzstd has handed over all it can from these bytes.
    if (input.pos == input.size && output.pos < output.size) {
      return {ZstdStatus::Going, taken(), {}};
    }
  }
}

ZstdResult ZstdStreamDecoder::DecodeWhole(std::string_view stream, const ZstdSink& sink) {
  Start();
  ZstdResult result = Decode(stream.data(), stream.size(), sink);
  if (result.status == ZstdStatus::Going) {
    return Damaged(result.used, "the stream ends inside its frame");
  }
  if (result.status == ZstdStatus::Complete && result.used < stream.size()) {
    return Damaged(result.used, "bytes follow the frame");
  }
  return result;
}
