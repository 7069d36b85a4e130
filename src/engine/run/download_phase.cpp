#include "engine/run/download_phase.h"

#include <curl/curl.h>

#include <set>
#include <string>

#include "engine/binding/texts.h"
#include "engine/binding/window_binding.h"
#include "engine/bzip2/bz2_compress.h"
#include "engine/manifest/text_conversion.h"
#include "engine/manifest/work_list.h"
#include "engine/run/fetch/entry_fetch.h"
#include "engine/run/fetch/file_write_callback.h"
#include "engine/run/fetch/large_entries_fetch.h"
#include "engine/run/fetch/large_entry_fetch.h"
#include "engine/run/fetch/object_gets.h"
#include "engine/run/fetch/transfer.h"
#include "engine/run/fetch_forms.h"
#include "engine/run/update_run.h"
#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/counter.h"
#include "platform/root_folder.h"

namespace {

using platform::MessageIcon;

std::u16string WithReason(const std::u16string& text, const std::u16string& reason) {
  return reason.empty() ? text : text + u"\n" + reason;
}

// Ends the phase with the entry's path in the "Unable to download..." box.
bool FailOnEntry(UpdateRun& run, const std::u16string& reason) {
  run.FailUpdate(WithReason(run.writer.Current()->path, reason));
  return false;
}

// The server's message of a failed batch: a "Missing ..." text is cut down to
// the name it is about; the line about letter case follows.
bool FailOnServerMessage(UpdateRun& run, const std::u16string& reason) {
  std::u16string message = LastServerMessage();
  if (message.compare(0, 7, u"Missing") == 0) {
    message = message.size() > 12 ? message.substr(8, message.size() - 12) : std::u16string();
  }
  run.FailUpdate(WithReason(message + u"\n" + run.Text(text_id::kPathIsCaseSensitive), reason));
  return false;
}

std::size_t IndexOf(const UpdateRun& run, const std::vector<File>& list) {
  return static_cast<std::size_t>(run.writer.Current() - list.data());
}

// Batches to download.php from the current entry to the end of the list.
bool FetchInBatches(UpdateRun& run, std::vector<File>& list) {
  run.requestAddress = platform::ToAnsi(run.settings.baseAddress) + "download.php";
  CURL* curl = run.transfer.get();
  curl_easy_reset(curl);
  SetUpTransfer(run, curl, run.requestAddress, &FileWriteCallback);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);

  const std::size_t endMarker = list.size() - 1;
  std::u16string lastRetried;
  const File* failedAt = nullptr;  // the entry the broken tries so far stopped at
  int tries = 0;
  std::uint32_t accumulated = 0;
  std::string names;
  std::string body;
  for (std::size_t next = IndexOf(run, list);;) {
    const std::size_t i = next++;
    if (i >= endMarker) {
      run.SetStatus(text_id::kDownloadComplete);
      run.Binding().ApplyFields(run.fields);
      return true;
    }
    accumulated += static_cast<std::uint32_t>(list[i].FetchSize());
    names += ToUtf8(list[i].path) + ".bz2*";
    if (accumulated <= kBatchSize && i + 1 != endMarker) continue;

    names.pop_back();
    // A server that serves .zst streams sends them in place of the .bz2 ones
    // it has them for; one that does not ignores the field.
    body = "files=" + PercentEncode(curl, CompressBz2(names, 9, 0, 0)) + "&format=zst";
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    run.lastStep = StreamStep::Accepted;
    TransferResult result = PerformTransfer(run, curl);
    // The entries cut from the reply are finished; one that failed ends the
    // batch as though the write function had refused its chunk.
    if (!FinishCutEntries(run)) {
      result.code = CURLE_WRITE_ERROR;
      result.reason.clear();
    }
    accumulated = 0;
    names.clear();

    const bool answered = result.Completed() && result.httpStatus < 400;
    if (answered && run.writer.Current() == &list[i + 1]) continue;
    // A reply that was no bzip2 stream is asked for once more, from the entry
    // whose stream it should have been; never twice in a row for one entry.
    if (run.lastStep == StreamStep::NotBzip2 && !result.Broken() &&
        run.writer.Current()->path != lastRetried) {
      next = IndexOf(run, list);
      lastRetried = run.writer.Current()->path;
      continue;
    }
    // A broken transfer, or a reply cut short: the batch is asked for again
    // from the first entry it has not finished.
    const bool cutShort = answered && run.lastStep == StreamStep::Accepted;
    if (result.Broken() || cutShort) {
      if (failedAt != run.writer.Current()) tries = 1;
      failedAt = run.writer.Current();
      if (PauseBeforeRetry(run, tries++)) {
        RestartCurrentEntry(run);
        next = IndexOf(run, list);
        continue;
      }
      if (cutShort) return FailOnEntry(run, u"");
    }
    return FailOnServerMessage(run, FailureReason(result, run.requestAddress));
  }
}

std::int64_t BytesToFetch(const std::vector<File>& list) {
  std::int64_t bytes = 0;
  for (const File& entry : list) bytes += entry.FetchSize();
  return bytes;
}

// Fetches the patches at the front of the list, several at once. The
// entries they brought leave the list; those whose patch could not serve
// stay, to come whole with the others. False after a failure that ends the
// phase has been reported.
bool FetchPatches(UpdateRun& run, std::vector<File>& list) {
  std::size_t patches = 0;
  while (list[patches].form == Form::Patch) ++patches;
  if (patches == 0) return true;
  LargeEntriesFailure failure;
  if (!FetchLargeEntries(run, list.data(), patches, failure)) {
    run.FailUpdate(WithReason(failure.path, failure.reason));
    return false;
  }
  for (File& entry : list) {
    if (!run.failedPatches.contains(&entry)) continue;
    TakeWhole(entry);
    run.bytesToReceive += entry.FetchSize();
  }
  run.failedPatches.clear();
  std::erase_if(list, [](const File& entry) { return entry.form == Form::Patch; });
  OrderForDownload(list);
  run.fields.SetTotalMax(run.bytesToReceive);
  return true;
}

}  // namespace

void OrderForDownload(std::vector<File>& list) {
  SwapToFront(list, [](const File& entry) { return FetchedAlone(entry); });
  SwapToFront(list, [](const File& entry) { return entry.form == Form::Patch; });
}

void PrepareDirectories(UpdateRun& run, const std::vector<File>& list) {
  std::set<std::u16string> folders;
  for (const File& entry : list) {
    for (std::size_t at = entry.path.find(u'\\'); at != std::u16string::npos;
         at = entry.path.find(u'\\', at + 1)) {
      folders.insert(entry.path.substr(0, at));
    }
  }
  for (const std::u16string& folder : folders) {
    const std::filesystem::path relative = platform::ResolveClientPath({}, folder);
    int error = run.root.FindFolder(relative);
    if (error == 0) continue;
    if (error != platform::kLeadsOutside) error = run.root.CreateFolder(relative);
    if (error != 0) {
      run.Report(folder + u"\n" + platform::SystemErrorText(error), platform::DecimalText(error),
                 MessageIcon::None);
    }
  }
}

bool DownloadFiles(UpdateRun& run, std::vector<File>& list) {
  PrepareDirectories(run, list);
  if (list.empty()) {
    run.SetStatus(text_id::kUpToDate);
    run.Binding().ApplyFields(run.fields);
    return true;
  }

  const std::filesystem::path gameFolder =
      platform::ResolveClientPath({}, run.settings.gamePath).parent_path();
  if (run.root.CreateFolders(gameFolder) != 0) {
    run.Report(u"Nie utworzono dla run_custom", u"", MessageIcon::Error);
  }
  run.Binding().SetTaskbarState(TaskbarState::Normal);

  run.bytesReceived = 0;
  run.bytesToReceive = BytesToFetch(list);
  run.fields.SetTotalPosition(0).SetTotalMax(run.bytesToReceive);
  run.Binding().ApplyFields(run.fields);
  run.transferStart = platform::QueryCounter();

  if (!FetchPatches(run, list)) return false;
  run.writer.StartBatches(list.data(), run.LauncherFileName());
  std::size_t large = 0;
  while (!list[large].IsEndMarker() && FetchedAlone(list[large])) ++large;
  if (large > 0) {
    LargeEntriesFailure failure;
    if (!FetchLargeEntries(run, list.data(), large, failure)) {
      run.FailUpdate(WithReason(failure.path, failure.reason));
      return false;
    }
    run.writer.ContinueAt(&list[large]);
  }
  // A static site has no batch endpoint: every object is one GET.
  if (!run.objects.empty()) return FetchObjectsByGet(run);
  return FetchInBatches(run, list);
}
