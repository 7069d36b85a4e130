// A bzip2 stream, mutated, decoded three ways: by libbz2's own decompressor,
// by the engine's block decoder block after block, and by the block-parallel
// decoder (the first byte picks its chunk length). All three must end alike
// (complete, cut off, damaged, not bzip2), with the same output when complete.

#include <bzlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/bzip2/bz2_whole_stream.h"
#include "engine/bzip2/parallel_bz2_decoder.h"

namespace {

// Bounds what a small input may expand to; a run that reaches it is left out of the comparison.
constexpr std::size_t kOutputLimit = std::size_t{64} * 1024 * 1024;

struct Decoded {
  std::string output;
  int result = 0;
};

// Below the output limit, a result of BZ_OK means the input ended before the stream did,
// BZ_STREAM_END a complete stream, and a negative code an error such as damage or a wrong header.
Decoded DecodeWithLibbz2(const std::uint8_t* data, std::size_t size) {
  Decoded decoded;
  bz_stream state{};
  if (BZ2_bzDecompressInit(&state, 0, 0) != BZ_OK) std::abort();
  state.next_in = const_cast<char*>(reinterpret_cast<const char*>(data));
  state.avail_in = static_cast<unsigned>(size);
  std::vector<char> piece(65'536);
  while (decoded.output.size() < kOutputLimit) {
    state.next_out = piece.data();
    state.avail_out = static_cast<unsigned>(piece.size());
    decoded.result = BZ2_bzDecompress(&state);
    const std::size_t produced = piece.size() - state.avail_out;
    decoded.output.append(piece.data(), produced);
    // BZ_OK with output calls for another round even when all input is taken, as libbz2 may still
    // hold decoded bytes; with no output and no input left, the loop would repeat forever.
    if (decoded.result != BZ_OK || (produced == 0 && state.avail_in == 0)) break;
  }
  BZ2_bzDecompressEnd(&state);
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // From 1 byte (first byte 0) to 16321 (first byte 255); the added 1 keeps the feeding loop below
  // advancing.
  const std::size_t chunk = 1 + data[0] * 64U;
  ++data;
  --size;
  const Decoded expected = DecodeWithLibbz2(data, size);
  if (expected.output.size() >= kOutputLimit) return 0;

  Bz2BlockDecoder decoder;
  std::vector<std::uint8_t> piece(65'536);
  std::string output;
  const Bz2WholeStreamResult whole = DecodeWholeBz2Stream(
      data, size, decoder, piece, [&](const std::uint8_t* bytes, std::size_t n) {
        output.append(reinterpret_cast<const char*>(bytes), n);
        return true;
      });
  // A run that stopped at a randomised block is not compared here; the parallel decoder below is
  // held to libbz2's result even then.
  if (!whole.stoppedAtRandomisedBlock) {
    if (whole.bzResult != expected.result) std::abort();
    if (expected.result == BZ_STREAM_END && output != expected.output) std::abort();
  }

  std::string parallelOutput;
  ParallelBz2Decoder parallel(1, [&](const char* bytes, std::size_t n) {
    parallelOutput.append(bytes, n);
    return true;
  });
  for (std::size_t at = 0; at < size; at += chunk) {
    // A refused push only ends the feeding; the result still comes from Finish().
    if (!parallel.Push(reinterpret_cast<const char*>(data) + at, std::min(chunk, size - at))) break;
  }
  const Bz2StreamOutcome outcome = parallel.Finish();
  if (outcome.bzResult != expected.result) std::abort();
  if (expected.result == BZ_STREAM_END && parallelOutput != expected.output) std::abort();
  return 0;
}
