/*
 * Turns content given in pieces into one bzip2 stream, handing the output over a buffer at a time.
 * The constructor starts the bzlib state that successive Compress calls go on with. The call with
 * `last` ends the stream, so none may follow it.
 */
#include "bz2_stream.h"

#include <bzlib.h>

#include <vector>

#include "platform/exception.h"

namespace {

constexpr int kBlockSize = 9;
constexpr std::size_t kBufferSize = 65536;

}  // namespace

struct Bz2StreamCompressor::Context {
  bz_stream stream{};
  std::vector<char> buffer = std::vector<char>(kBufferSize);
};

Bz2StreamCompressor::Bz2StreamCompressor() : context_(std::make_unique<Context>()) {
  LAUNCHER_ASSERT(BZ2_bzCompressInit(&context_->stream, kBlockSize, 0, 0) == BZ_OK);
}

Bz2StreamCompressor::~Bz2StreamCompressor() {
  BZ2_bzCompressEnd(&context_->stream);
}

void Bz2StreamCompressor::Compress(std::string_view piece, bool last, const Bz2Output& output) {
  bz_stream& stream = context_->stream;
  std::vector<char>& buffer = context_->buffer;
  // bzip2 takes no const input, but only reads it.
  stream.next_in = const_cast<char*>(piece.data());
  stream.avail_in = static_cast<unsigned int>(piece.size());
  const int action = last ? BZ_FINISH : BZ_RUN;
  int result = BZ_OK;
  // With BZ_FINISH the loop runs until BZ_STREAM_END, because output can still be waiting when the
  // input is used up. Only the last piece may be empty: BZ_RUN without input makes no progress,
  // which bzlib reports as an error.
  do {
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<unsigned int>(buffer.size());
    result = BZ2_bzCompress(&stream, action);
    LAUNCHER_ASSERT(result == BZ_RUN_OK || result == BZ_FINISH_OK || result == BZ_STREAM_END);
    const std::size_t produced = buffer.size() - stream.avail_out;
    if (produced > 0) output(buffer.data(), produced);
  } while (last ? result != BZ_STREAM_END : stream.avail_in > 0);
}
