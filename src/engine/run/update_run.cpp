/*
 * Sets up the state that the phases of an update run share and gives them the means to show status
 * and failure. A status id goes to the window binding at once, while its text waits in the fields
 * until ApplyFields hands them over.
 */
#include "engine/run/update_run.h"

#include <algorithm>
#include <thread>

#include "engine/binding/texts.h"
#include "engine/binding/window_binding.h"
#include "platform/code_page.h"
#include "platform/counter.h"
#include "platform/utf8_path.h"

unsigned DecodeWorkers(const DownloadSettings& settings) {
  if (settings.decodeWorkers != 0) return settings.decodeWorkers;
  // The library may report 0 when it cannot tell the processor count.
  return std::max(1U, std::thread::hardware_concurrency());
}

// The pool and the writer are built from settings and root by their default initializers, so both
// must stay declared after those two.
UpdateRun::UpdateRun(const DownloadSettings& runSettings, double& storedTimestamp,
                     const std::atomic<bool>& terminatedFlag)
    : settings(runSettings),
      storedTimestampRef(storedTimestamp),
      terminated(terminatedFlag),
      root(platform::RootFolder::Open(runSettings.clientRoot)),
      counterFrequency(platform::CounterFrequency()) {}

std::u16string UpdateRun::Text(int id) const {
  return settings.texts->Get(id);
}

void UpdateRun::SetStatus(int id) {
  Binding().SetStatusId(id);
  fields.SetStatusText(Text(id));
}

void UpdateRun::SetStatus(int id, const std::u16string& argument) {
  // The negative id keeps a text composed with an argument apart from the plain text of the same
  // number.
  Binding().SetStatusId(-id);
  fields.SetStatusText(ComposeStatus(Text(id), argument));
}

void UpdateRun::Report(const std::u16string& text, const std::u16string& caption,
                       platform::MessageIcon icon) const {
  Binding().Report(text, caption, icon);
}

std::u16string UpdateRun::LauncherFileName() const {
  return platform::Utf8ToUtf16(platform::PathToUtf8(settings.launcherPath.filename()));
}

void UpdateRun::FailUpdate(const std::u16string& text) {
  writer.Abandon();
  SetStatus(text_id::kCouldNotUpdate);
  if (!text.empty()) Report(text, u"Unable to download...", platform::MessageIcon::Error);
  Binding().ApplyFields(fields);
}
