#include "engine/run/fetch/transfer_progress.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/binding/progress_text.h"
#include "engine/binding/window_binding.h"
#include "engine/run/fetch/transfer.h"
#include "engine/run/update_run.h"
#include "platform/counter.h"

namespace {

// Elapsed seconds of the current speed interval.
double SecondsSince(const UpdateRun& run, std::int64_t start) {
  return static_cast<double>(run.counterNow - start) / static_cast<double>(run.counterFrequency);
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

bool HasContentLength(std::string_view line) {
  constexpr std::string_view kName = "content-length:";
  if (line.size() < kName.size()) return false;
  for (std::size_t at = 0; at + kName.size() <= line.size(); ++at) {
    std::size_t n = 0;
    while (n < kName.size() && std::tolower(static_cast<unsigned char>(line[at + n])) == kName[n]) {
      ++n;
    }
    if (n == kName.size()) return true;
  }
  return false;
}

void ReportHeader(UpdateRun& run, std::string_view line) {
  // Header names are matched without regard to case (HTTP/2 sends them in
  // lower case); a line without a readable number leaves the bars alone.
  std::int64_t length = 0;
  if (!HasContentLength(line) || !ReadContentLength(line, length)) return;
  run.fields.SetFilePosition(0).SetFileMax(length).SetTotalPosition(0).SetTotalMax(length);
  run.Binding().ApplyFields(run.fields);
}

// False when the manifest would grow beyond its limit: the transfer aborts.
bool ReportManifestChunk(UpdateRun& run, const char* data, std::size_t length) {
  if (length > run.settings.manifestLimit - run.manifestBuffer.size()) {
    run.manifestTooLarge = true;
    return false;
  }
  run.manifestBuffer.append(data, length);
  const auto received = static_cast<std::int64_t>(run.manifestBuffer.size());
  run.fields.SetFilePosition(received).SetTotalPosition(received).SetDownloadText(
      ManifestAmountText(received, run.Binding().TotalMax()));

  // The manifest's speed is the average since its transfer started.
  run.counterNow = platform::QueryCounter();
  const double seconds = SecondsSince(run, run.transferStart);
  run.fields.SetSpeedText(seconds > 0 ? SpeedText(static_cast<double>(received) / seconds)
                                      : std::u16string());
  run.Binding().ApplyFields(run.fields);
  return true;
}

}  // namespace

std::size_t HeaderCallback(char* line, std::size_t size, std::size_t count, void* target) {
  auto& run = *static_cast<UpdateRun*>(target);
  return GuardCallback(run, [&] {
    ReportHeader(run, std::string_view(line, size * count));
    return size * count;
  });
}

std::size_t ManifestWriteCallback(char* data, std::size_t size, std::size_t count, void* target) {
  auto& run = *static_cast<UpdateRun*>(target);
  return GuardCallback(
      run, [&] { return ReportManifestChunk(run, data, size * count) ? size * count : 0; });
}

void ReportChunkProgress(UpdateRun& run) {
  run.fields.SetTotalPosition(run.bytesReceived)
      .SetFilePosition(run.FileBarWriter().EntryBytesIn())
      .SetDownloadText(DownloadAmountText(run.bytesReceived, run.bytesToReceive));

  // The speed is renewed at most once a second, over the interval since.
  run.counterNow = platform::QueryCounter();
  if (run.counterNow - run.transferStart > run.counterFrequency) {
    const double speed = static_cast<double>(run.bytesReceived - run.bytesAtSample) /
                         SecondsSince(run, run.transferStart);
    run.fields.SetSpeedText(SpeedText(speed));
    run.transferStart = run.counterNow;
    run.bytesAtSample = run.bytesReceived;
  }
  run.Binding().ApplyFields(run.fields);
}
