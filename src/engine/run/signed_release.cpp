#include "engine/run/signed_release.h"

#include <curl/curl.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/binding/texts.h"
#include "engine/binding/window_binding.h"
#include "engine/run/fetch/transfer.h"
#include "engine/run/manifest_phase.h"
#include "engine/run/state_file.h"
#include "engine/run/update_run.h"
#include "engine/signing/public_keys.h"
#include "engine/signing/release_check.h"
#include "engine/signing/release_state.h"
#include "platform/code_page.h"

namespace {

constexpr char16_t kRefusedCaption[] = u"Release refused";
constexpr long kHttpOk = 200;
constexpr std::chrono::seconds kPublicationPause{1};

bool Refuse(UpdateRun& run, const std::u16string& problem) {
  run.SetStatus(text_id::kCouldNotUpdate);
  run.Report(problem, kRefusedCaption, platform::MessageIcon::Error);
  run.Binding().ApplyFields(run.fields);
  return false;
}

std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* body) {
  try {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
  } catch (...) {
    return 0;  // aborts the transfer, which then counts as missing
  }
}

// The body of <base>files.xml.minisig; nothing when the transfer failed for
// good or the server answered with anything but the file (an error page).
std::optional<std::string> FetchSignature(UpdateRun& run) {
  CURL* curl = run.transfer.get();
  const std::string address = platform::ToAnsi(run.settings.baseAddress + u"files.xml.minisig");
  for (int tries = 1;; ++tries) {
    std::string body;
    SetUpTransfer(run, curl, address, &CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const TransferResult result = PerformTransfer(run, curl);
    curl_easy_reset(curl);
    if (result.Completed() && result.httpStatus == kHttpOk) return body;
    if (!result.Broken() || !PauseBeforeRetry(run, tries)) return std::nullopt;
  }
}

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool AcceptSignedRelease(UpdateRun& run) {
  const auto keys = ParsePublicKeyList(run.settings.publicKeys);
  if (!keys) return Refuse(run, u"The launcher's public key is not a minisign public key");

  const std::filesystem::path releaseFile =
      ReleaseStatePath(StateFilePath({}, run.settings.gamePath));
  const std::uint64_t accepted = ReadAcceptedRelease(run.root, releaseFile);
  ReleaseVerdict verdict =
      CheckSignedRelease(*keys, run.manifestBuffer, FetchSignature(run), accepted, UnixNow());
  // files.xml and its signature are two requests: fetched on either side of
  // a publication, they belong to two releases. Both are fetched once more,
  // after a pause far longer than a publication's two renames.
  if (verdict.otherBytes) {
    std::this_thread::sleep_for(kPublicationPause);
    if (!FetchManifest(run)) return false;
    verdict =
        CheckSignedRelease(*keys, run.manifestBuffer, FetchSignature(run), accepted, UnixNow());
  }
  if (!verdict.release) return Refuse(run, platform::Utf8ToUtf16(verdict.problem));

  if (*verdict.release > accepted) WriteAcceptedRelease(run.root, releaseFile, *verdict.release);
  return true;
}

bool RequireSha256(UpdateRun& run, const ManifestSet& manifest, const File& self) {
  const std::optional<std::u16string> path = EntryWithoutSha256(manifest, self);
  if (!path) return true;
  return Refuse(run, u"files.xml names no SHA-256 for " + *path);
}
