#include "engine/run/self_update.h"

#include <curl/curl.h>

#include <algorithm>
#include <vector>

#include "engine/binding/texts.h"
#include "engine/binding/window_binding.h"
#include "engine/run/fetch/entry_address.h"
#include "engine/run/fetch/entry_fetch.h"
#include "engine/run/fetch/transfer.h"
#include "engine/run/file_md5.h"
#include "engine/run/state_file.h"
#include "engine/run/update_run.h"
#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/counter.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/update_script.h"
#include "platform/utf8_path.h"

namespace {

std::filesystem::path Relative(const std::u16string& manifestPath) {
  return platform::ResolveClientPath({}, manifestPath);
}

bool IsCurrent(const UpdateRun& run, const File& self) {
  // A launcher that cannot be read yields no digest and counts as outdated.
  std::array<std::uint8_t, 16> digest{};
  if (run.settings.selfUpdate == SelfUpdateMode::ReplaceAndRestart) {
    // The running launcher's own executable.
    return platform::FileExists(run.settings.launcherPath) &&
           ComputeFileMd5(run.settings.launcherPath, digest) && digest == self.hash;
  }
  platform::FileHandle file = run.root.OpenForReading(Relative(self.path));
  return file.IsOpen() && ComputeMd5(file, digest) && digest == self.hash;
}

// Hands the swap to the update script and asks the application to quit.
void Restart(UpdateRun& run, const File& self) {
  const std::filesystem::path folder = run.settings.launcherPath.parent_path();
  const std::filesystem::path launcher = platform::ResolveClientPath({}, self.path);
  platform::UpdateScriptPlan plan;
  plan.processId = platform::CurrentProcessId();
  plan.runningFileName = platform::PathToUtf8(run.settings.launcherPath.filename());
  plan.launcher = launcher;
  plan.replacementExists =
      platform::FileExists(folder / (std::filesystem::path(launcher) += ".new"));
  const std::string text = platform::ComposeUpdateScript(plan);
  // The new launcher goes to the disk before the script that swaps it in:
  // after a power cut the player has the old launcher or the new one.
  FlushWrittenFiles(run.root);
  // The script lies in the client root, beside the launcher; like every other
  // file it is written beneath the root, never through a link out of it.
  if (const int error = run.root.WriteAtomically(platform::kUpdateScriptName, text, ".part");
      error != 0) {
    throw platform::FileFailure("Cannot create file", run.root.path() / platform::kUpdateScriptName,
                                error);
  }
  platform::RunUpdateScript(folder / platform::kUpdateScriptName, run.settings.clientRoot);
  run.Binding().QuitApplication();
}

}  // namespace

SelfUpdateOutcome SelfUpdate(UpdateRun& run, const File& self) {
  if (IsCurrent(run, self)) return SelfUpdateOutcome::Current;

  run.SetStatus(text_id::kDownloading, self.path);
  // The bars show the self entry's progress like any other entry's.
  run.fields.SetTotalPosition(0).SetTotalMax(std::max<std::int64_t>(self.size, 0));
  run.Binding().ApplyFields(run.fields);

  std::vector<File> list{self, File()};
  run.writer.StartStreams(list.data(), run.LauncherFileName());
  run.bytesReceived = 0;
  run.bytesToReceive = self.size;

  CURL* curl = run.transfer.get();
  // A static site keeps the launcher's stream as an object like any other.
  run.requestAddress =
      run.objects.empty()
          ? platform::ToAnsi(run.settings.baseAddress) +
                PercentEncode(curl, platform::ToAnsi(platform::WithSlashes(self.path) + u".bz2"))
          : EntryAddress(run, curl, self);
  run.transferStart = platform::QueryCounter();
  TransferResult failure;
  const bool fetched = FetchEntry(run, curl, run.requestAddress, failure);
  curl_easy_reset(curl);
  if (!fetched) {
    const std::u16string reason = FailureReason(failure, run.requestAddress);
    run.FailUpdate(reason.empty() ? self.path : self.path + u"\n" + reason);
    return SelfUpdateOutcome::Failed;
  }
  if (run.hashMismatch) {  // nothing is installed; the box has been shown
    run.FailUpdate(u"");
    return SelfUpdateOutcome::Failed;
  }
  if (run.settings.selfUpdate == SelfUpdateMode::FetchInPlace) {
    run.root.MakeExecutable(Relative(self.path));
    return SelfUpdateOutcome::Current;
  }
  run.transfer.reset();
  Restart(run, self);
  return SelfUpdateOutcome::Quitting;
}
