/*
 * Wraps one libbz2 decompressor and two digests that are fed separately: the caller passes input,
 * takes decoded bytes and hands them to HashUpdate itself. Start renews all three, while ending or
 * restarting the decompressor leaves the digests as they are.
 */
#include "engine/transfer/stream_decoder.h"

#include <bzlib.h>

#include "platform/exception.h"
#include "platform/md5.h"
#include "platform/sha256.h"

struct StreamDecoder::State {
  // libbz2 keeps a pointer back to this struct, so it must not move while started; the heap-held
  // State sees to that.
  bz_stream stream{};
  bool started = false;
  platform::Md5 digest;
  platform::Sha256 sha256;
};

StreamDecoder::StreamDecoder() : state_(std::make_unique<State>()) {}

StreamDecoder::~StreamDecoder() {
  EndDecompressor();
}

void StreamDecoder::Start() {
  LAUNCHER_ASSERT(RestartDecompressor());
  LAUNCHER_ASSERT(state_->digest.Start());
  LAUNCHER_ASSERT(state_->sha256.Start());
}

void StreamDecoder::EndDecompressor() {
  if (!state_->started) return;
  BZ2_bzDecompressEnd(&state_->stream);
  state_->started = false;
}

bool StreamDecoder::RestartDecompressor() {
  EndDecompressor();
  // Zeroing also sets the byte counts back, so TotalIn starts again from 0.
  state_->stream = bz_stream{};  // library allocators
  state_->started = BZ2_bzDecompressInit(&state_->stream, 0, 0) == BZ_OK;
  return state_->started;
}

void StreamDecoder::SetInput(const char* data, std::size_t size) {
  // libbz2 only reads the input, despite its non-const pointer. The caller's buffer must last
  // until the input is used up, and its size must fit in unsigned.
  state_->stream.next_in = const_cast<char*>(data);
  state_->stream.avail_in = static_cast<unsigned>(size);
}

std::size_t StreamDecoder::InputLeft() const {
  return state_->stream.avail_in;
}

int StreamDecoder::Decompress(char* out, std::size_t capacity, std::size_t& produced) {
  produced = 0;
  if (!state_->started) return BZ_PARAM_ERROR;
  state_->stream.next_out = out;
  state_->stream.avail_out = static_cast<unsigned>(capacity);
  const int result = BZ2_bzDecompress(&state_->stream);
  // avail_out is the room left: 65536 offered with 1536 left gives 64000 bytes produced.
  produced = capacity - state_->stream.avail_out;
  return result;
}

std::int64_t StreamDecoder::TotalIn() const {
  return static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(state_->stream.total_in_hi32) << 32) |
      state_->stream.total_in_lo32);
}

void StreamDecoder::HashUpdate(const char* data, std::size_t size) {
  LAUNCHER_ASSERT(state_->digest.Add(data, size));
  LAUNCHER_ASSERT(state_->sha256.Add(data, size));
}

std::array<std::uint8_t, 16> StreamDecoder::HashFinish() {
  platform::Md5Digest digest{};
  LAUNCHER_ASSERT(state_->digest.Finish(digest));
  return digest;
}

std::array<std::uint8_t, 32> StreamDecoder::Sha256Finish() {
  platform::Sha256Digest digest{};
  LAUNCHER_ASSERT(state_->sha256.Finish(digest));
  return digest;
}
