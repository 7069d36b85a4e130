/*
 * Carries one update from the request for files.xml to re-enabled buttons on a single worker
 * thread. The manifest body lands in manifestBuffer and is parsed into entries, and the entry list
 * then passes through check, ordering and download, with the phases working on this object's
 * public state. Texts and bar values collect in fields and go out with ApplyFields. Early exits
 * either pass through EndPhase or, for a launcher handover, a process end or an escaped exception,
 * skip it, so the buttons are not enabled again.
 */
#include "engine/downloader_thread.h"

#include <curl/curl.h>

#include <optional>
#include <vector>

#include "engine/check_phase.h"
#include "engine/download_phase.h"
#include "engine/manifest.h"
#include "engine/self_update.h"
#include "engine/signed_release.h"
#include "engine/state_file.h"
#include "engine/stream_decoder.h"
#include "engine/texts.h"
#include "engine/transfer.h"
#include "engine/transfer_progress.h"
#include "engine/window_binding.h"
#include "platform/code_page.h"
#include "platform/counter.h"
#include "platform/exception.h"

TDownloaderThread::TDownloaderThread(const DownloadSettings& runSettings, double& storedTimestamp)
    : settings(runSettings), storedTimestampRef(storedTimestamp) {
  // Tested before libcurl is set up: the early return leaves curlInitialized_ false, so the
  // destructor skips the global cleanup, and startable_ turns a later Start into a no-op.
  if (settings.baseAddress.empty() || settings.baseAddress.back() != u'/') {
    Report(u"Address is not ending with \"/\"! (Did you use Tollbrook?)", u"Error",
           platform::MessageIcon::Error);
    startable_ = false;
    ending_ = Ending::ProcessExit;
    Binding().EndProcess(1);
    return;
  }
  LAUNCHER_ASSERT(curl_global_init(CURL_GLOBAL_DEFAULT) == 0);
  curlInitialized_ = true;
  counterFrequency = platform::CounterFrequency();
  decoder = std::make_unique<StreamDecoder>();
}

TDownloaderThread::~TDownloaderThread() {
  // The order matters: the run uses the members until it is joined, and the easy handle must be
  // gone before libcurl's global cleanup. The handle can still exist here when the run ended
  // without EndPhase.
  WaitFor();
  transfer.reset();
  if (curlInitialized_) curl_global_cleanup();
}

void TDownloaderThread::Start() {
  // A thread that has finished but was not joined is still joinable, so a second Start does
  // nothing until WaitFor.
  if (startable_ && !thread_.joinable()) thread_ = std::thread([this] { RunGuarded(); });
}

void TDownloaderThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

std::u16string TDownloaderThread::Text(int id) const {
  return settings.texts->Get(id);
}

void TDownloaderThread::SetStatus(int id) {
  Binding().SetStatusId(id);
  fields.SetStatusText(Text(id));
}

void TDownloaderThread::SetStatus(int id, const std::u16string& argument) {
  // The sign tells the two forms apart: text 7 alone has id 7, text 7 with an argument has id -7.
  Binding().SetStatusId(-id);
  fields.SetStatusText(ComposeStatus(Text(id), argument));
}

void TDownloaderThread::Report(const std::u16string& text, const std::u16string& caption,
                               platform::MessageIcon icon) {
  Binding().Report(text, caption, icon);
}

std::u16string TDownloaderThread::LauncherFileName() const {
  return platform::Utf8ToUtf16(settings.launcherPath.filename().string());
}

void TDownloaderThread::RunGuarded() {
  // An exception that left the thread function would call std::terminate, so whatever Execute
  // throws has to stop here.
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
  transfer = NewCurlEasy();
  if (!transfer) {
    SetStatus(text_id::kCouldNotUpdate);
    Report(u"files.xml", u"Unable to download...", platform::MessageIcon::Error);
    Binding().ApplyFields(fields);
    return EndPhase();
  }

  Binding().ShowTransferLabels(true);
  buttonsEnabled = false;
  Binding().SetButtonsEnabled(buttonsEnabled);

  SetStatus(text_id::kDownloadingList);
  Binding().ApplyFields(fields);

  // Joined without a separator, which relies on the trailing slash the constructor insists on.
  requestAddress = platform::ToAnsi(settings.baseAddress + u"files.xml");
  manifestBuffer.clear();

  // Redirects are not followed and the HTTP status is not examined: an error
  // page's body goes to the parser like any other body.
  CURL* curl = transfer.get();
  curl_easy_setopt(curl, CURLOPT_URL, requestAddress.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &ManifestWriteCallback);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HeaderCallback);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  // libcurl makes both checks by default, so these options are set only to switch one off.
  if (settings.skipPeerVerification) curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
  if (settings.skipHostVerification) curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);

  Binding().ShowSpeedLabel();
  fields.SetSpeedText(u"");
  Binding().ApplyFields(fields);
  transferStart = platform::QueryCounter();
  const bool received = PerformTransfer(*this, curl);
  // Drops the options and the pointers to this object but keeps the handle and its live
  // connections for later requests.
  curl_easy_reset(curl);

  if (!received) {
    SetStatus(text_id::kCouldNotUpdate);
    Report(u"files.xml", u"Unable to download...", platform::MessageIcon::Error);
    Binding().ApplyFields(fields);
    return EndPhase();
  }

  fields.SetStatusText(u"").SetSpeedText(u"");
  Binding().ShowTransferLabels(false);
  Binding().ApplyFields(fields);

  // A launcher with public keys takes nothing from a manifest before its
  // signature, release and digests have been accepted.
  const bool signedOnly = !settings.publicKeys.empty();
  if (signedOnly && !AcceptSignedRelease(*this)) return EndPhase();

  ManifestSet manifest;
  File self;
  if (!ParseManifest(manifestBuffer, manifest, self)) return EndPhase();
  // Needs the parsed entries, so it follows the parser, yet it must precede the self-update, the
  // first step that acts on an entry.
  if (signedOnly && !RequireSha256(*this, manifest, self)) return EndPhase();

  if (!self.path.empty()) {
    const int selfUpdate = SelfUpdate(*this, self);
    // 1 means the launcher is being replaced, so the client files are left alone; -1 ends the run
    // through EndPhase; other results go on to the client files.
    if (selfUpdate == 1) {
      ending_ = Ending::Quitting;
      return;
    }
    if (selfUpdate == -1) return EndPhase();
  }

  std::vector<File> list(manifest.begin(), manifest.end());
  manifest.clear();

  // A stored timestamp of 0.0 forces the full check even when the settings do not ask for it.
  const bool quick = !settings.fullCheck && storedTimestampRef != 0.0;
  CheckFiles(*this, list, quick ? 1 : 0, storedTimestampRef);
  OrderForDownload(list);

  // Timestamps 5, 9 and 7 give 9. An empty list leaves this without a value, and the stored
  // timestamp then stays as it is.
  std::optional<double> newest;
  for (const File& entry : list) {
    if (!newest || entry.timestamp > *newest) newest = entry.timestamp;
  }

  if (!DownloadFiles(*this, list)) {
    ending_ = Ending::ProcessExit;
    Binding().EndProcess(0);
    return;
  }
  if (signedOnly && hashMismatch) {
    // A signed release names exactly these bytes: anything else failed the update.
    SetStatus(text_id::kCouldNotUpdate);
    Binding().ApplyFields(fields);
  }
  // A run in which an entry failed its digest check leaves data.dat alone, so
  // that the next quick check still takes the damaged file for outdated.
  if (!hashMismatch && newest && *newest > storedTimestampRef) {
    WriteStoredTimestamp(StateFilePath(settings.clientRoot, settings.gamePath), *newest);
    // This is the caller's variable, so the new value outlives the worker.
    storedTimestampRef = *newest;
  }
  // Set before EndPhase, so that it is already valid when the buttons come back and ending()
  // changes.
  inStep_ = !hashMismatch;
  EndPhase();
}

// Leaves the status text alone, so a failure message set before the call stays visible. Position 1
// of 1 fills both bars, after a failure too.
void TDownloaderThread::EndPhase() {
  transfer.reset();
  Binding().ShowTransferLabels(false);
  fields.SetFileMax(1)
      .SetFilePosition(1)
      .SetTotalMax(1)
      .SetTotalPosition(1)
      .SetDownloadText(u"")
      .SetSpeedText(u"");
  Binding().ApplyFields(fields);
  Binding().SetTaskbarState(TaskbarState::NoProgress);
  buttonsEnabled = true;
  Binding().SetButtonsEnabled(buttonsEnabled);
  // Stored last: whoever reads EndPhase here knows the window calls above have been made.
  ending_ = Ending::EndPhase;
}
