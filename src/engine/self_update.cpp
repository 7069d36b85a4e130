#include "engine/self_update.h"

#include <curl/curl.h>

#include <vector>

#include "engine/downloader_thread.h"
#include "engine/file_md5.h"
#include "engine/stream_writer.h"
#include "engine/texts.h"
#include "engine/transfer.h"
#include "engine/window_binding.h"
#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/counter.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/update_script.h"

namespace {

// The file the self entry describes: the running launcher, or the launcher
// file of the client root for a front end that is not the launcher.
std::filesystem::path LauncherFile(const TDownloaderThread& worker, const File& self) {
  if (worker.settings.selfUpdate == SelfUpdateMode::ReplaceAndRestart) {
    return worker.settings.launcherPath;
  }
  return platform::ResolveClientPath(worker.settings.clientRoot, self.path);
}

bool IsCurrent(const std::filesystem::path& launcher, const File& self) {
  // A launcher that cannot be read yields no digest and counts as outdated.
  if (!platform::FileExists(launcher)) return false;
  std::array<std::uint8_t, 16> digest{};
  return ComputeFileMd5(launcher, digest) && digest == self.hash;
}

// Fetches <base><escaped path>.bz2 through the streaming writer.
bool Fetch(TDownloaderThread& worker, std::vector<File>& list) {
  CURL* curl = worker.transfer.get();
  worker.requestAddress =
      platform::ToAnsi(worker.settings.baseAddress) +
      PercentEncode(curl, platform::ToAnsi(platform::WithSlashes(list.front().path) + u".bz2"));
  curl_easy_setopt(curl, CURLOPT_URL, worker.requestAddress.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &worker);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FileWriteCallback);
  ApplyTlsSwitches(worker, curl);
  worker.transferStart = platform::QueryCounter();
  const bool succeeded = PerformTransfer(worker, curl);
  // A reply cut short leaves the entry unfinished: a failure as well.
  return succeeded && worker.currentEntry == &list.back();
}

// Ends the self-update with status text 3; a failed transfer also names the
// file in the "Unable to download..." box (a digest mismatch has had its box).
int Fail(TDownloaderThread& worker, const std::u16string& failedTransfer) {
  worker.file.Close();
  worker.SetStatus(text_id::kCouldNotUpdate);
  if (!failedTransfer.empty()) {
    worker.Report(failedTransfer, u"Unable to download...", platform::MessageIcon::Error);
  }
  worker.Binding().ApplyFields(worker.fields);
  return -1;
}

// Hands the swap to the update script and asks the application to quit.
void Restart(TDownloaderThread& worker, const File& self) {
  const std::filesystem::path folder = worker.settings.launcherPath.parent_path();
  const std::filesystem::path launcher = platform::ResolveClientPath({}, self.path);
  platform::UpdateScriptPlan plan;
  plan.processId = platform::CurrentProcessId();
  plan.runningFileName = worker.settings.launcherPath.filename().string();
  plan.launcher = launcher;
  plan.replacementExists = platform::FileExists(folder / (launcher.string() + ".new"));
  const std::filesystem::path script = folder / platform::kUpdateScriptName;
  const std::string text = platform::ComposeUpdateScript(plan);
  platform::FileHandle file = platform::FileHandle::Create(script);
  file.Write(text.data(), text.size());
  file.Close();
  platform::RunUpdateScript(script, worker.settings.clientRoot);
  worker.Binding().QuitApplication();
}

}  // namespace

int SelfUpdate(TDownloaderThread& worker, const File& self) {
  const std::filesystem::path launcher = LauncherFile(worker, self);
  if (IsCurrent(launcher, self)) return 0;

  worker.SetStatus(text_id::kDownloading, self.path);
  worker.Binding().ApplyFields(worker.fields);

  std::vector<File> list{self, File()};
  worker.currentEntry = list.data();
  worker.bytesReceived = 0;
  worker.bytesToReceive = self.size;

  if (!Fetch(worker, list)) return Fail(worker, self.path);
  if (worker.hashMismatch) return Fail(worker, u"");  // nothing is installed

  if (worker.settings.selfUpdate == SelfUpdateMode::FetchInPlace) {
    platform::MakeExecutable(launcher);
    return 0;
  }
  worker.transfer.reset();
  Restart(worker, self);
  return 1;
}
