#include "engine/run/fetch/entry_address.h"

#include "engine/manifest/text_conversion.h"
#include "engine/run/fetch/transfer.h"
#include "engine/run/update_run.h"
#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/hex.h"

std::string EntryAddress(const UpdateRun& run, void* curl, const File& entry) {
  const std::string base = platform::ToAnsi(run.settings.baseAddress);
  if (run.objects.empty()) {
    return base + PercentEncodePath(curl, ToUtf8(platform::WithSlashes(entry.path))) +
           entry.FetchSuffix();
  }
  // The manifest parser lets no entry of a static site go without its SHA-256.
  const std::string digest = platform::HexText(*entry.sha256);
  return base + run.objects + digest.substr(0, 2) + "/" + digest + entry.FetchSuffix();
}
