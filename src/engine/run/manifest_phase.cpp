/*
 * Downloads the manifest in a loop of tries on the run's own handle. While PerformTransfer runs,
 * the write callback fills the buffer and the header callback sets the range of the bars.
 * Afterwards the result either leaves the loop, starts another round after a pause, or becomes the
 * failure report.
 */
#include "engine/run/manifest_phase.h"

#include <curl/curl.h>

#include "engine/binding/texts.h"
#include "engine/binding/window_binding.h"
#include "engine/run/fetch/transfer.h"
#include "engine/run/fetch/transfer_progress.h"
#include "engine/run/update_run.h"
#include "platform/code_page.h"
#include "platform/counter.h"

bool FetchManifest(UpdateRun& run) {
  run.SetStatus(text_id::kDownloadingList);
  run.Binding().ApplyFields(run.fields);
  run.requestAddress = platform::ToAnsi(run.settings.baseAddress + u"files.xml");

  CURL* curl = run.transfer.get();
  for (int tries = 1;; ++tries) {
    // The write callback appends, so bytes of a broken try would otherwise stand before the new
    // reply and count towards its limit.
    run.manifestBuffer.clear();
    run.manifestTooLarge = false;
    SetUpTransfer(run, curl, run.requestAddress, &ManifestWriteCallback);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &run);

    run.Binding().ShowSpeedLabel();
    run.fields.SetSpeedText(u"");
    run.Binding().ApplyFields(run.fields);
    run.transferStart = platform::QueryCounter();
    const TransferResult result = PerformTransfer(run, curl);
    // Clears the options for the next SetUpTransfer, which expects a bare handle; the result
    // already holds what is needed from this try.
    curl_easy_reset(curl);

    // An error status is no manifest, whatever its body holds.
    if (result.Completed() && result.httpStatus < 400) break;
    // The pause is reached only for a broken transfer, so a 404 is reported at once.
    if (result.Broken() && PauseBeforeRetry(run, tries)) continue;

    std::u16string reason = FailureReason(result, run.requestAddress);
    // The callback's refusal ends as a write error, for which FailureReason has no words. The
    // shift by 20 turns bytes into MiB: 67108864 becomes 64.
    if (run.manifestTooLarge) {
      reason = platform::FromAnsi(run.requestAddress) + u": the reply is larger than " +
               platform::DecimalText(static_cast<long long>(run.settings.manifestLimit >> 20)) +
               u" MiB";
    }
    run.FailUpdate(reason.empty() ? u"files.xml" : u"files.xml\n" + reason);
    return false;
  }

  run.fields.SetStatusText(u"").SetSpeedText(u"");
  run.Binding().ShowTransferLabels(false);
  run.Binding().ApplyFields(run.fields);
  return true;
}
