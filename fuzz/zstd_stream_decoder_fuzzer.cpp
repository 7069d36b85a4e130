// A .zst stream, mutated, decoded twice by the engine's stream decoder: fed in
// chunks (the first byte picks their length) and whole. A frame either
// completes must end where libzstd measures it and make the size its header
// names; what both complete must give the same output; pieces are at most
// 128 KiB, and only the whole decoding refuses bytes after the frame.

#include <zstd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/zstd/zstd_stream_decoder.h"

namespace {

constexpr std::size_t kLargestPiece = std::size_t{128} * 1024;
// Output beyond this is refused, so that a few bytes of run-length blocks do
// not make every run slow; the refusal is a path worth running too.
constexpr std::size_t kOutputLimit = std::size_t{16} * 1024 * 1024;

struct Collected {
  std::string output;
  bool refused = false;

  ZstdSink Sink() {
    return [this](const char* data, std::size_t size) {
      if (size == 0 || size > kLargestPiece) std::abort();
      if (output.size() + size > kOutputLimit) {
        refused = true;
        return false;
      }
      output.append(data, size);
      return true;
    };
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] * 16U;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

  ZstdStreamDecoder decoder;
  Collected chunked;
  ZstdResult last;
  std::size_t used = 0;
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(chunk, stream.size() - at);
    last = decoder.Decode(stream.data() + at, length, chunked.Sink());
    used += last.used;
    at += length;
    if (last.status == ZstdStatus::Going && last.used != length) std::abort();
  } while (last.status == ZstdStatus::Going && at < stream.size());
  if (last.status == ZstdStatus::Complete && decoder.TotalIn() != static_cast<std::int64_t>(used)) {
    std::abort();
  }

  Collected whole;
  const ZstdResult result = decoder.DecodeWhole(stream, whole.Sink());
  if (chunked.refused || whole.refused) return 0;
  if (last.status == ZstdStatus::OutputRefused || result.status == ZstdStatus::OutputRefused) {
    std::abort();
  }
  // A frame either decoder completes ends where libzstd measures it and makes
  // the size its header names.
  const auto checkComplete = [&](const Collected& collected, std::size_t frameBytes) {
    if (ZSTD_findFrameCompressedSize(stream.data(), stream.size()) != frameBytes) std::abort();
    const unsigned long long named = ZSTD_getFrameContentSize(stream.data(), stream.size());
    if (named != ZSTD_CONTENTSIZE_UNKNOWN && named != collected.output.size()) std::abort();
  };
  if (last.status == ZstdStatus::Complete) {
    checkComplete(chunked, used);
    if (used < stream.size() && result.status != ZstdStatus::Damaged) std::abort();
  }
  if (result.status == ZstdStatus::Complete) {
    checkComplete(whole, stream.size());
    if (last.status == ZstdStatus::Going) std::abort();
  }
  // libzstd's stream and single-pass paths (the latter taken for a small
  // frame held whole) differ on a few malformed frames, such as a compressed
  // block of no bytes, so one may refuse what the other takes; what both
  // take must be alike.
  if (last.status == ZstdStatus::Complete && result.status == ZstdStatus::Complete &&
      whole.output != chunked.output) {
    std::abort();
  }
  return 0;
}
