#include "engine/download_phase.h"

#include <curl/curl.h>

#include <set>
#include <string>

#include "engine/bz2_compress.h"
#include "engine/downloader_thread.h"
#include "engine/stream_writer.h"
#include "engine/text_conversion.h"
#include "engine/texts.h"
#include "engine/transfer.h"
#include "engine/window_binding.h"
#include "engine/work_list.h"
#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/counter.h"
#include "platform/file.h"

namespace {

using platform::MessageIcon;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Ends the phase with the entry's path in the "Unable to download..." box.
bool FailOnEntry(TDownloaderThread& worker, const std::u16string& path) {
  worker.file.Close();
  worker.SetStatus(text_id::kCouldNotUpdate);
  worker.Report(path, u"Unable to download...", MessageIcon::Error);
  worker.Binding().ApplyFields(worker.fields);
  return false;
}

// The server's message of a failed batch: a "Missing ..." text is cut down to
// the name it is about; the line about letter case follows.
bool FailOnServerMessage(TDownloaderThread& worker) {
  worker.file.Close();
  worker.SetStatus(text_id::kCouldNotUpdate);
  std::u16string message = LastServerMessage();
  if (message.compare(0, 7, u"Missing") == 0) {
    message = message.size() > 12 ? message.substr(8, message.size() - 12) : std::u16string();
  }
  worker.Report(message + u"\n" + worker.Text(text_id::kPathIsCaseSensitive),
                u"Unable to download...", MessageIcon::Error);
  worker.Binding().ApplyFields(worker.fields);
  return false;
}

// One GET for a large entry: <base><path with "/">.bz2.
bool FetchAlone(TDownloaderThread& worker) {
  const File* entry = worker.currentEntry;
  CurlEasyHandle single = NewCurlEasy();
  if (!single) return FailOnEntry(worker, entry->path);

  worker.requestAddress = ReplaceAll(
      platform::ToAnsi(worker.settings.baseAddress) +
          PercentEncode(single.get(), ToUtf8(platform::WithSlashes(entry->path))) + ".bz2",
      "%2F", "/");
  CURL* curl = single.get();
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &worker);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FileWriteCallback);
  ApplyTlsSwitches(worker, curl);
  curl_easy_setopt(curl, CURLOPT_URL, worker.requestAddress.c_str());
  const bool succeeded = PerformTransfer(worker, curl);
  single.reset();

  // A reply that ended before the entry's stream did is a failure too:
  // asking again for the same entry could go on for ever.
  if (succeeded && worker.currentEntry != entry) return true;
  return FailOnEntry(worker, worker.currentEntry->path);
}

// Batches to download.php from the current entry to the end of the list.
bool FetchInBatches(TDownloaderThread& worker, std::vector<File>& list) {
  worker.requestAddress = platform::ToAnsi(worker.settings.baseAddress) + "download.php";
  CURL* curl = worker.transfer.get();
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &worker);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FileWriteCallback);
  ApplyTlsSwitches(worker, curl);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_URL, worker.requestAddress.c_str());

  const std::size_t endMarker = list.size() - 1;
  std::u16string lastRetried;
  std::uint32_t accumulated = 0;
  std::string names;
  std::string body;
  for (std::size_t next = static_cast<std::size_t>(worker.currentEntry - list.data());;) {
    const std::size_t i = next++;
    if (i >= endMarker) {
      worker.SetStatus(text_id::kDownloadComplete);
      worker.Binding().ApplyFields(worker.fields);
      return true;
    }
    accumulated += static_cast<std::uint32_t>(list[i].size);
    names += ToUtf8(list[i].path) + ".bz2*";
    if (accumulated <= kBatchSize && i + 1 != endMarker) continue;

    names.pop_back();
    body = "files=" + PercentEncode(curl, CompressBz2(names, 9, 0, 0));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    const bool succeeded = PerformTransfer(worker, curl);
    accumulated = 0;
    names.clear();

    if (succeeded && worker.currentEntry == &list[i + 1]) continue;
    if (succeeded) return FailOnEntry(worker, worker.currentEntry->path);  // reply cut short
    // A reply that was no bzip2 stream is asked for once more, from the entry
    // whose stream it should have been; never twice in a row for one entry.
    if (worker.lastBzResult == -5 && worker.currentEntry->path != lastRetried) {
      next = static_cast<std::size_t>(worker.currentEntry - list.data());
      lastRetried = worker.currentEntry->path;
      continue;
    }
    return FailOnServerMessage(worker);
  }
}

}  // namespace

void OrderForDownload(std::vector<File>& list) {
  SwapToFront(list, [](const File& entry) { return entry.size > kLargeEntrySize; });
}

void PrepareDirectories(TDownloaderThread& worker, const std::vector<File>& list) {
  std::set<std::u16string> folders;
  for (const File& entry : list) {
    for (std::size_t at = entry.path.find(u'\\'); at != std::u16string::npos;
         at = entry.path.find(u'\\', at + 1)) {
      folders.insert(entry.path.substr(0, at));
    }
  }
  for (const std::u16string& folder : folders) {
    const auto path = platform::ResolveClientPath(worker.settings.clientRoot, folder);
    if (platform::DirectoryExists(path)) continue;
    if (const int error = platform::CreateFolder(path); error != 0) {
      worker.Report(folder, platform::DecimalText(error), MessageIcon::None);
    }
  }
}

bool DownloadFiles(TDownloaderThread& worker, std::vector<File>& list) {
  PrepareDirectories(worker, list);
  if (list.empty()) {
    worker.SetStatus(text_id::kUpToDate);
    worker.Binding().ApplyFields(worker.fields);
    return true;
  }

  const auto gameFolder =
      platform::ResolveClientPath(worker.settings.clientRoot, worker.settings.gamePath)
          .parent_path();
  if (platform::CreateFolders(gameFolder) != 0) {
    worker.Report(u"Nie utworzono dla run_custom", u"", MessageIcon::Error);
  }
  worker.Binding().SetTaskbarState(TaskbarState::Normal);

  worker.currentEntry = list.data();
  worker.bytesReceived = 0;
  worker.fields.SetTotalPosition(0).SetTotalMax(worker.bytesToReceive);
  worker.Binding().ApplyFields(worker.fields);
  worker.transferStart = platform::QueryCounter();

  while (worker.currentEntry->size > kLargeEntrySize) {
    if (!FetchAlone(worker)) return false;
  }
  return FetchInBatches(worker, list);
}
