#include "engine/stream_writer.h"

#include <bzlib.h>

#include <string>

#include "engine/downloader_thread.h"
#include "engine/stream_decoder.h"
#include "engine/texts.h"
#include "engine/transfer.h"
#include "engine/transfer_progress.h"
#include "engine/window_binding.h"
#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/exception.h"

namespace {

constexpr std::size_t kBufferSize = 65536;

using platform::MessageIcon;

std::filesystem::path OutputPath(const TDownloaderThread& worker, const std::u16string& name) {
  return platform::ResolveClientPath(worker.settings.clientRoot, name);
}

// The first file of a phase. The launcher's own file is written beside the
// running executable as "<name>.new".
bool OpenFirstFile(TDownloaderThread& worker) {
  const File& entry = *worker.currentEntry;
  const std::u16string name =
      entry.path == worker.LauncherFileName() ? entry.path + u".new" : entry.path;
  worker.file = platform::FileHandle::Create(OutputPath(worker, name));
  if (!worker.file.IsOpen()) {
    worker.Report(worker.Text(text_id::kFileInUse), platform::DecimalText(worker.file.Error()),
                  MessageIcon::Error);
    return false;
  }
  worker.decoder->Start();
  worker.SetStatus(text_id::kDownloading, entry.path);
  worker.Binding().ShowTransferLabels(true);
  worker.fields.SetFilePosition(0).SetFileMax(entry.size).SetSpeedText(u"");
  worker.Binding().ApplyFields(worker.fields);
  worker.bytesAtSample = 0;
  return true;
}

// A later file, opened as soon as the previous entry's stream has ended.
bool OpenNextFile(TDownloaderThread& worker) {
  const File& entry = *worker.currentEntry;
  worker.file = platform::FileHandle::Create(OutputPath(worker, entry.path));
  if (!worker.file.IsOpen()) {
    worker.Report(entry.path, platform::DecimalText(worker.file.Error()), MessageIcon::None);
    return false;
  }
  worker.decoder->Start();
  worker.fields.SetStatusText(ComposeStatus(worker.Text(text_id::kDownloading), entry.path))
      .SetFilePosition(0)
      .SetFileMax(entry.size);
  return true;
}

bool WriteOutput(TDownloaderThread& worker, const char* bytes, std::size_t count) {
  const std::size_t written = worker.file.Write(bytes, count);
  if (written == count) return true;
  worker.Report(u"n = " + platform::DecimalText(static_cast<long long>(written)) +
                    u", sizeof(buffer) - strm.avail_out = " +
                    platform::DecimalText(static_cast<long long>(count)),
                platform::DecimalText(worker.file.Error()), MessageIcon::Error);
  return false;
}

// The current entry's stream has ended: compare, close, move on.
bool FinishEntry(TDownloaderThread& worker) {
  const auto digest = worker.decoder->HashFinish();
  const auto sha256 = worker.decoder->Sha256Finish();
  worker.file.Close();
  worker.decoder->EndDecompressor();
  const File& finished = *worker.currentEntry;
  if (digest != finished.hash) {
    worker.hashMismatch = true;
    worker.Report(u"Hashes mismatch!", finished.path, MessageIcon::Error);
  } else if (finished.sha256 && sha256 != *finished.sha256) {
    // The MD5 digest can be matched on purpose; the SHA-256 one cannot.
    worker.hashMismatch = true;
    worker.Report(u"Wrong SHA-256: " + finished.path, u"Hashes mismatch!", MessageIcon::Error);
  }
  do {
    ++worker.currentEntry;
  } while (worker.currentEntry->size == 0 && !worker.currentEntry->path.empty());
  if (worker.currentEntry->IsEndMarker()) return true;
  return OpenNextFile(worker);
}

std::size_t WriteChunk(TDownloaderThread& worker, const char* data, std::size_t length) {
  if (worker.bytesReceived == 0 && !OpenFirstFile(worker)) return 0;

  StreamDecoder& decoder = *worker.decoder;
  char buffer[kBufferSize];
  decoder.SetInput(data, length);
  while (decoder.InputLeft() > 0) {
    const std::size_t inputBefore = decoder.InputLeft();
    std::size_t produced = 0;
    const int result = decoder.Decompress(buffer, sizeof buffer, produced);
    worker.lastBzResult = result;
    if (result == BZ_OK) {
      decoder.HashUpdate(buffer, produced);
      if (!WriteOutput(worker, buffer, produced)) return 0;
    } else if (result == BZ_STREAM_END) {
      decoder.HashUpdate(buffer, produced);
      if (!WriteOutput(worker, buffer, produced)) return 0;
      if (!FinishEntry(worker)) return 0;
    } else if (result == BZ_DATA_ERROR_MAGIC) {
      // Not a bzip2 stream: a message from the server. The entry's file stays
      // open with its digest untouched, so that a retried batch goes on into it.
      LastServerMessage() = platform::FromAnsi(std::string_view(data, length));
      try {
        decoder.RestartDecompressor();
      } catch (const platform::AssertionFailure&) {
        throw platform::Exception("309");
      }
      worker.bytesReceived += static_cast<std::int64_t>(length - inputBefore);
      return 0;
    } else {
      worker.file.Close();
      decoder.EndDecompressor();
      worker.Report(platform::FromAnsi(std::string_view(data, length)),
                    u"BZ_Error: " + platform::DecimalText(result), MessageIcon::None);
      return 0;
    }
  }
  worker.bytesReceived += static_cast<std::int64_t>(length);
  ReportChunkProgress(worker);
  return length;
}

}  // namespace

std::u16string& LastServerMessage() {
  static std::u16string message;
  return message;
}

std::size_t FileWriteCallback(char* data, std::size_t size, std::size_t count, void* target) {
  auto& worker = *static_cast<TDownloaderThread*>(target);
  return GuardCallback(worker, [&] { return WriteChunk(worker, data, size * count); });
}
