// bz2-block-decode [--workers N | --one-core]
//
// Decodes one bzip2 stream from standard input with the engine's block-
// parallel decoder, N workers (default: the processor count), as a download
// does: the input in 16 KiB chunks, each decoded byte hashed (MD5) and
// written, here to standard output. Prints the MD5, the time and the peak
// resident set to standard error. Exits with 1 when the stream is not a
// complete bzip2 stream. bench/run compares it with bzip2 -dc and lbzip2 -dc.
//
// With --one-core, decodes the whole stream with the engine's block decoder
// and with libbz2 in turn, three times each, on this thread with the output
// dropped, and prints the best times: the decoders alone, per core.
#include <bzlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/bzip2/bz2_whole_stream.h"
#include "engine/bzip2/parallel_bz2_decoder.h"
#include "platform/md5.h"

namespace {

constexpr std::size_t kChunkSize = 16 * 1024;  // what libcurl hands over at most
constexpr std::size_t kPieceSize = std::size_t{64} * 1024;
constexpr int kRounds = 3;

// 0 for --one-core.
unsigned WorkersFromArguments(int argc, char** argv) {
  const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
  if (argc == 1) return cores;
  if (argc == 2 && std::string_view(argv[1]) == "--one-core") return 0;
  if (argc == 3 && std::string_view(argv[1]) == "--workers") {
    const int workers = std::atoi(argv[2]);
    if (workers > 0) return static_cast<unsigned>(workers);
  }
  std::fprintf(stderr,
               "usage: bz2-block-decode [--workers N | --one-core] < stream.bz2 > output\n");
  std::exit(2);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds libbz2 takes to decode the stream, or a negative number when it fails.
double Libbz2Seconds(std::string& stream, std::uint64_t& outputBytes) {
  const auto start = std::chrono::steady_clock::now();
  bz_stream state{};
  if (BZ2_bzDecompressInit(&state, 0, 0) != BZ_OK) return -1;
  state.next_in = stream.data();
  state.avail_in = static_cast<unsigned>(stream.size());
  std::vector<char> piece(kPieceSize);
  int result = BZ_OK;
  while (result == BZ_OK) {
    state.next_out = piece.data();
    state.avail_out = static_cast<unsigned>(piece.size());
    result = BZ2_bzDecompress(&state);
    outputBytes += piece.size() - state.avail_out;
    if (result == BZ_OK && state.avail_out == piece.size() && state.avail_in == 0) break;
  }
  BZ2_bzDecompressEnd(&state);
  return result == BZ_STREAM_END ? SecondsSince(start) : -1;
}

int CompareOnOneCore() {
  std::string stream;
  std::vector<char> chunk(kChunkSize);
  while (const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), stdin)) {
    stream.append(chunk.data(), got);
  }
  // The best of a few rounds, taken in turn: on a shared machine the others'
  // load comes and goes.
  double libbz2 = -1;
  double ours = -1;
  std::uint64_t libbz2Bytes = 0;
  Bz2WholeStreamResult result;
  Bz2BlockDecoder decoder;
  std::vector<std::uint8_t> piece(kPieceSize);
  for (int round = 0; round < kRounds; ++round) {
    libbz2Bytes = 0;
    const double libbz2Round = Libbz2Seconds(stream, libbz2Bytes);
    if (libbz2Round < 0) break;
    libbz2 = round == 0 ? libbz2Round : std::min(libbz2, libbz2Round);
    const auto start = std::chrono::steady_clock::now();
    result =
        DecodeWholeBz2Stream(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(),
                             decoder, piece, [](const std::uint8_t*, std::size_t) { return true; });
    const double oursRound = SecondsSince(start);
    ours = round == 0 ? oursRound : std::min(ours, oursRound);
  }
  if (libbz2 < 0 || result.status != Bz2StreamStatus::Complete ||
      result.outputBytes != libbz2Bytes) {
    std::fprintf(stderr, "the stream did not decode alike (libbz2 %llu bytes, ours %llu)\n",
                 static_cast<unsigned long long>(libbz2Bytes),
                 static_cast<unsigned long long>(result.outputBytes));
    return 1;
  }
  std::fprintf(stderr, "one core, %llu bytes out: block decoder %.3f s, libbz2 %.3f s, %.2fx\n",
               static_cast<unsigned long long>(libbz2Bytes), ours, libbz2, libbz2 / ours);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned workers = WorkersFromArguments(argc, argv);
  if (workers == 0) return CompareOnOneCore();
  platform::Md5 digest;
  if (!digest.Start()) return 1;
  const auto start = std::chrono::steady_clock::now();

  ParallelBz2Decoder decoder(workers, [&](const char* data, std::size_t size) {
    return digest.Add(data, size) && std::fwrite(data, 1, size, stdout) == size;
  });
  std::vector<char> chunk(kChunkSize);
  bool accepted = true;
  while (accepted) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), stdin);
    if (got == 0) break;
    accepted = decoder.Push(chunk.data(), got);
  }
  const Bz2StreamOutcome outcome = decoder.Finish();
  std::fflush(stdout);

  const double seconds = SecondsSince(start);
  platform::Md5Digest md5{};
  if (!digest.Finish(md5)) return 1;
  std::string hex;
  for (const std::uint8_t byte : md5) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "workers %u, %llu bytes out, md5 %s, %.3f s, peak %ld KB, bzip2 result %d\n",
               workers, static_cast<unsigned long long>(outcome.outputBytes), hex.c_str(), seconds,
               usage.ru_maxrss, outcome.bzResult);
  return outcome.status == Bz2StreamStatus::Complete && outcome.trailingBytes == 0 ? 0 : 1;
}
