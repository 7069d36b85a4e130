// A batch reply as the update's streaming writer receives it: bzip2 streams
// back to back, one per entry, arriving in chunks of any length. The first
// byte picks the chunk length and whether large entries are decoded
// block-parallel.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/manifest/file_record.h"
#include "engine/transfer/stream_writer.h"
#include "platform/root_folder.h"

namespace {

constexpr char kDigest[] = "d41d8cd98f00b204e9800998ecf8427e";

// Hears of entries and does nothing with them.
class IgnoringListener final : public StreamWriter::Listener {
 public:
  void EntryStarted(const File& /*entry*/, bool /*first*/) override {}
  void EntryFinished(const File& /*entry*/, DigestCheck /*check*/) override {}
  void EntryNotReplaced(const File& /*entry*/, int /*error*/) override {}
};

const platform::RootFolder& FuzzRoot() {
  static const platform::RootFolder root = [] {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("stream_writer_fuzzer." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return platform::RootFolder::Open(folder);
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned workers = (data[0] & 1U) != 0 ? 2 : 1;
  const std::size_t chunk = 1 + (data[0] >> 1U) * 32U;
  // Three entries, one of them empty and so skipped, one large enough to be
  // decoded block-parallel, then the end marker.
  std::vector<File> entries{
      File(false, false, u"a.bin", kDigest, 10, 1.0),
      File(false, false, u"empty.bin", kDigest, 0, 1.0),
      File(false, false, u"b.bin", kDigest, StreamWriter::kParallelDecodeSize, 1.0), File()};
  StreamWriter writer(FuzzRoot(), workers);
  writer.StartStreams(entries.data(), u"");
  IgnoringListener listener;

  const std::vector<char> reply(data + 1, data + size);
  for (std::size_t at = 0; at < reply.size(); at += chunk) {
    const std::size_t length = std::min(chunk, reply.size() - at);
    if (writer.Write(reply.data() + at, length, listener).step != StreamStep::Accepted) break;
    if (writer.Current()->IsEndMarker()) break;
  }
  writer.Abandon();
  return 0;
}
