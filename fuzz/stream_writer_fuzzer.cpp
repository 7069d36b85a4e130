// Replies as the update's streaming writer receives them, arriving in chunks
// of any length: streams back to back, one per entry (a .zst one, then
// bzip2 ones), or a batch reply cut by the entries' sizes, where each
// entry's first byte tells whether its .bz2 or its .zst size counts. The
// first byte picks the chunk length, the kind of reply and whether large
// entries are decoded block-parallel.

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
  const bool batch = (data[0] & 2U) != 0;
  const std::size_t chunk = 1 + (data[0] >> 2U) * 64U;
  // Four entries, one of them empty and so skipped, one large enough to be
  // decoded block-parallel when it comes as bzip2, then the end marker.
  std::vector<File> entries{
      File(false, false, u"a.bin", kDigest, 10, 1.0),
      File(false, false, u"empty.bin", kDigest, 0, 1.0),
      File(false, false, u"b.bin", kDigest, 40, 1.0),
      File(false, false, u"c.bin", kDigest, StreamWriter::kParallelDecodeSize, 1.0), File()};
  entries[0].zsize = 30;
  entries[0].form = Form::Zst;
  entries[2].zsize = 25;
  StreamWriter writer(FuzzRoot(), workers);
  if (batch) {
    writer.StartBatches(entries.data(), u"");
  } else {
    writer.StartStreams(entries.data(), u"");
  }
  IgnoringListener listener;

  const std::vector<char> reply(data + 1, data + size);
  for (std::size_t at = 0; at < reply.size(); at += chunk) {
    const std::size_t length = std::min(chunk, reply.size() - at);
    if (writer.Write(reply.data() + at, length, listener).step != StreamStep::Accepted) break;
    if (writer.Current()->IsEndMarker()) break;
  }
  if (batch) static_cast<void>(writer.FinishCutEntries(listener));
  writer.Abandon();
  return 0;
}
