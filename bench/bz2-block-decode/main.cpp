// bz2-block-decode [--workers N]
//
// Decodes one bzip2 stream from standard input with the engine's block-
// parallel decoder, N workers (default: the processor count), as a download
// does: the input in 16 KiB chunks, each decoded byte hashed (MD5) and
// written, here to standard output. Prints the MD5, the time and the peak
// resident set to standard error. Exits with 1 when the stream is not a
// complete bzip2 stream. bench/run compares it with bzip2 -dc and lbzip2 -dc.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/parallel_bz2_decoder.h"
#include "platform/md5.h"

namespace {

constexpr std::size_t kChunkSize = 16 * 1024;  // what libcurl hands over at most

unsigned WorkersFromArguments(int argc, char** argv) {
  const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
  if (argc == 1) return cores;
  if (argc == 3 && std::string_view(argv[1]) == "--workers") {
    const int workers = std::atoi(argv[2]);
    if (workers > 0) return static_cast<unsigned>(workers);
  }
  std::fprintf(stderr, "usage: bz2-block-decode [--workers N] < stream.bz2 > output\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned workers = WorkersFromArguments(argc, argv);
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

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
