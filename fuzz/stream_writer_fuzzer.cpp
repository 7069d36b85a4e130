// A batch reply as the update worker's streaming writer receives it: bzip2
// streams back to back, one per entry, arriving in chunks of any length.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/download_settings.h"
#include "engine/downloader_thread.h"
#include "engine/file_record.h"
#include "engine/stream_writer.h"
#include "engine/texts.h"
#include "engine/window_binding.h"
#include "platform/message_box.h"

namespace {

// A window that shows nothing.
class NoWindow final : public WindowBinding {
 public:
  void ApplyFields(Fields& fields) override { fields = Fields(); }
  void SetButtonsEnabled(bool) override {}
  void SetStatusId(int) override {}
  void ShowTransferLabels(bool) override {}
  void ShowSpeedLabel() override {}
  void SetTaskbarState(TaskbarState) override {}
  std::int64_t TotalMax() override { return 0; }
  void ShowCheckProgress(std::shared_ptr<const std::atomic<std::int64_t>>, bool) override {}
  void QuitApplication() override {}
  void EndProcess(int) override {}
};

constexpr int kTextCount = 200;
constexpr char kDigest[] = "d41d8cd98f00b204e9800998ecf8427e";

DownloadSettings WriterSettings() {
  static NoWindow window;
  static const Texts texts(std::vector<std::u16string>(kTextCount, u"text"));
  static const std::filesystem::path root = [] {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("stream_writer_fuzzer." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    platform::InstallMessageSink(
        [](const std::u16string&, const std::u16string&, platform::MessageIcon) {});
    return folder;
  }();
  DownloadSettings settings;
  settings.baseAddress = u"http://127.0.0.1/";
  settings.binding = &window;
  settings.texts = &texts;
  settings.clientRoot = root;
  settings.launcherPath = root / "launcher";
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  double storedTimestamp = 0.0;
  TDownloaderThread worker(WriterSettings(), storedTimestamp);
  // Three entries, one of them empty and so skipped, then the end marker.
  std::vector<File> entries{File(false, false, u"a.bin", kDigest, 10, 1.0),
                            File(false, false, u"empty.bin", kDigest, 0, 1.0),
                            File(false, false, u"b.bin", kDigest, 10, 1.0), File()};
  worker.currentEntry = entries.data();

  // The first byte sets the chunk length; the rest is the reply.
  const std::size_t chunk = 1 + data[0] * 16u;
  std::vector<char> reply(data + 1, data + size);
  for (std::size_t at = 0; at < reply.size(); at += chunk) {
    const std::size_t length = std::min(chunk, reply.size() - at);
    if (FileWriteCallback(reply.data() + at, 1, length, &worker) != length) break;
    if (worker.currentEntry->IsEndMarker()) break;
  }
  worker.file.Close();
  return 0;
}
