#include "engine/run/downloader_thread.h"

#include <curl/curl.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "engine/binding/texts.h"
#include "engine/binding/window_binding.h"
#include "engine/manifest/manifest.h"
#include "engine/run/check_phase.h"
#include "engine/run/download_phase.h"
#include "engine/run/fetch_forms.h"
#include "engine/run/manifest_phase.h"
#include "engine/run/partial_files.h"
#include "engine/run/self_update.h"
#include "engine/run/signed_release.h"
#include "engine/run/state_file.h"
#include "engine/run/update_run.h"
#include "platform/code_page.h"
#include "platform/exception.h"
#include "platform/utf8_path.h"

TDownloaderThread::TDownloaderThread(DownloadSettings runSettings, double& storedTimestamp)
    : settings(std::move(runSettings)), storedTimestampRef_(storedTimestamp) {
  if (settings.baseAddress.empty() || settings.baseAddress.back() != u'/') {
    settings.binding->Report(u"Address is not ending with \"/\"! (Did you use Tollbrook?)",
                             u"Error", platform::MessageIcon::Error);
    startable_ = false;
    ending_ = Ending::ProcessExit;
    settings.binding->EndProcess(1);
    return;
  }
  LAUNCHER_ASSERT(curl_global_init(CURL_GLOBAL_DEFAULT) == 0);
  curlInitialized_ = true;
}

TDownloaderThread::~TDownloaderThread() {
  WaitFor();
  if (curlInitialized_) curl_global_cleanup();
}

void TDownloaderThread::Start() {
  if (startable_ && !thread_.joinable()) thread_ = std::thread([this] { RunGuarded(); });
}

void TDownloaderThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void TDownloaderThread::RunGuarded() {
  try {
    Execute();
  } catch (const std::exception& error) {
    // The buttons stay disabled: there is no end phase after an escaped error.
    platform::ShowException(error);
    ending_ = Ending::Exception;
  } catch (...) {
    platform::ShowException(platform::Exception(""));
    ending_ = Ending::Exception;
  }
}

void TDownloaderThread::Execute() {
  UpdateRun run(settings, storedTimestampRef_, terminated_);
  // One run per client folder: the lock is the system's, so it goes with the
  // process that holds it, however that process ends.
  const platform::FileHandle lock = run.root.Lock(kLockFileName);
  if (!lock.IsOpen()) {
    const std::u16string folder = platform::Utf8ToUtf16(platform::PathToUtf8(settings.clientRoot));
    run.Report(lock.Error() == EWOULDBLOCK
                   ? u"Another update of this folder is running: " + folder
                   : folder + u": " + platform::SystemErrorText(lock.Error()),
               u"Error", platform::MessageIcon::Error);
    return EndProcess(run, 1);
  }
  Run(run);
}

void TDownloaderThread::Run(UpdateRun& run) {
  run.transfer = NewCurlEasy();
  if (!run.transfer) {
    run.FailUpdate(u"files.xml");
    return EndPhase(run, RunResult::Failed);
  }

  run.Binding().ShowTransferLabels(true);
  run.buttonsEnabled = false;
  run.Binding().SetButtonsEnabled(run.buttonsEnabled);

  if (!FetchManifest(run)) return EndPhase(run, RunResult::Failed);

  // A launcher with public keys takes nothing from a manifest before its
  // signature, release and digests have been accepted.
  const bool signedOnly = !settings.publicKeys.empty();
  if (signedOnly && !AcceptSignedRelease(run)) return EndPhase(run, RunResult::Failed);

  ManifestSet manifest;
  File self;
  if (!ParseManifest(run.manifestBuffer, manifest, self, run.objects)) {
    return EndPhase(run, RunResult::Failed);
  }
  run.manifestBuffer = std::string();
  if (signedOnly && !RequireSha256(run, manifest, self)) return EndPhase(run, RunResult::Failed);

  std::vector<File> list(manifest.begin(), manifest.end());
  manifest.clear();
  PartialFiles partial(run.root);
  partial.Sweep(list, self);

  if (!self.path.empty()) {
    partial.Record({self}, run.LauncherFileName());
    const SelfUpdateOutcome outcome = SelfUpdate(run, self);
    if (outcome == SelfUpdateOutcome::Quitting) {
      ending_ = Ending::Quitting;
      return;
    }
    if (outcome == SelfUpdateOutcome::Failed) return EndPhase(run, RunResult::Failed);
  }

  const bool quick = !settings.fullCheck && storedTimestampRef_ != 0.0;
  CheckFiles(run, list, quick ? CheckMode::Quick : CheckMode::Full, storedTimestampRef_);
  ChooseForms(list);
  OrderForDownload(list);

  std::optional<double> newest;
  for (const File& entry : list) {
    if (!newest || entry.timestamp > *newest) newest = entry.timestamp;
  }

  partial.Record(list, run.LauncherFileName());
  if (!DownloadFiles(run, list)) return EndProcess(run, 0);
  partial.Clear();
  if ((signedOnly && run.hashMismatch) || run.entryNotReplaced) {
    // A signed release names exactly these bytes: anything else failed the
    // update. A file a running program kept from being replaced failed it too.
    run.SetStatus(text_id::kCouldNotUpdate);
    run.Binding().ApplyFields(run.fields);
  }
  // A run in which an entry failed its digest check leaves data.dat alone, so
  // that the next quick check still takes the damaged file for outdated.
  if (!run.hashMismatch && !run.entryNotReplaced && newest && *newest > storedTimestampRef_) {
    FlushWrittenFiles(run.root);
    WriteStoredTimestamp(run.root, StateFilePath({}, settings.gamePath), *newest);
    storedTimestampRef_ = *newest;
  }
  inStep_ = !run.hashMismatch && !run.entryNotReplaced;
  EndPhase(run, RunResult::Completed);
}

void TDownloaderThread::EndProcess(UpdateRun& run, int exitCode) {
  ending_ = Ending::ProcessExit;
  run.Binding().EndProcess(exitCode);
}

void TDownloaderThread::EndPhase(UpdateRun& run, RunResult result) {
  run.transfer.reset();
  run.Binding().ShowTransferLabels(false);
  // Full bars say the client is complete; after a failure they are emptied.
  const std::int64_t position = result == RunResult::Completed ? 1 : 0;
  run.fields.SetFileMax(1)
      .SetFilePosition(position)
      .SetTotalMax(1)
      .SetTotalPosition(position)
      .SetDownloadText(u"")
      .SetSpeedText(u"");
  run.Binding().ApplyFields(run.fields);
  run.Binding().SetTaskbarState(TaskbarState::NoProgress);
  run.buttonsEnabled = true;
  run.Binding().SetButtonsEnabled(run.buttonsEnabled);
  ending_ = Ending::EndPhase;
}
