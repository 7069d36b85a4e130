#include "engine/transfer_progress.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/downloader_thread.h"
#include "engine/progress_text.h"
#include "engine/stream_decoder.h"
#include "engine/transfer.h"
#include "engine/window_binding.h"
#include "platform/counter.h"

namespace {

// Elapsed seconds of the current speed interval.
double SecondsSince(const TDownloaderThread& worker, std::int64_t start) {
  return static_cast<double>(worker.counterNow - start) /
         static_cast<double>(worker.counterFrequency);
}

// The signed decimal number after the first ":" of a header line, blanks
// skipped; false when there is none.
bool ReadContentLength(std::string_view line, std::int64_t& value) {
  const std::string text(line.substr(line.find(':') + 1));
  const char* start = text.c_str();
  while (*start == ' ' || *start == '\t') ++start;
  char* end = nullptr;
  errno = 0;
  const long long number = std::strtoll(start, &end, 10);
  if (end == start || errno == ERANGE) return false;
  value = number;
  return true;
}

void ReportHeader(TDownloaderThread& worker, std::string_view line) {
  // The name is matched in this exact case; a line without a readable number
  // leaves the bars alone.
  std::int64_t length = 0;
  if (line.find("Content-Length:") == std::string_view::npos || !ReadContentLength(line, length)) {
    return;
  }
  worker.fields.SetFilePosition(0).SetFileMax(length).SetTotalPosition(0).SetTotalMax(length);
  worker.Binding().ApplyFields(worker.fields);
}

void ReportManifestChunk(TDownloaderThread& worker, const char* data, std::size_t length) {
  worker.manifestBuffer.append(data, length);
  const auto received = static_cast<std::int64_t>(worker.manifestBuffer.size());
  worker.fields.SetFilePosition(received).SetTotalPosition(received).SetDownloadText(
      ManifestAmountText(received, worker.Binding().TotalMax()));

  // The manifest's speed is the average since its transfer started.
  worker.counterNow = platform::QueryCounter();
  const double seconds = SecondsSince(worker, worker.transferStart);
  worker.fields.SetSpeedText(seconds > 0 ? SpeedText(static_cast<double>(received) / seconds)
                                         : std::u16string());
  worker.Binding().ApplyFields(worker.fields);
}

}  // namespace

std::size_t HeaderCallback(char* line, std::size_t size, std::size_t count, void* target) {
  auto& worker = *static_cast<TDownloaderThread*>(target);
  return GuardCallback(worker, [&] {
    ReportHeader(worker, std::string_view(line, size * count));
    return size * count;
  });
}

std::size_t ManifestWriteCallback(char* data, std::size_t size, std::size_t count, void* target) {
  auto& worker = *static_cast<TDownloaderThread*>(target);
  return GuardCallback(worker, [&] {
    ReportManifestChunk(worker, data, size * count);
    return size * count;
  });
}

void ReportChunkProgress(TDownloaderThread& worker) {
  worker.fields.SetTotalPosition(worker.bytesReceived)
      .SetFilePosition(worker.decoder->TotalIn())
      .SetDownloadText(DownloadAmountText(worker.bytesReceived, worker.bytesToReceive));

  // The speed is renewed at most once a second, over the interval since.
  worker.counterNow = platform::QueryCounter();
  if (worker.counterNow - worker.transferStart > worker.counterFrequency) {
    const double speed = static_cast<double>(worker.bytesReceived - worker.bytesAtSample) /
                         SecondsSince(worker, worker.transferStart);
    worker.fields.SetSpeedText(SpeedText(speed));
    worker.transferStart = worker.counterNow;
    worker.bytesAtSample = worker.bytesReceived;
  }
  worker.Binding().ApplyFields(worker.fields);
}
