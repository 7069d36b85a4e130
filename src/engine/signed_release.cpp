/*
 * Decides whether a downloaded manifest may be used, by checking it against a detached signature
 * fetched from the same base address. The manifest must already be in the worker's manifestBuffer;
 * the signature goes into a string of its own over the same transfer handle. Both are judged with
 * the configured keys, the last accepted release number and the clock, and a newer release that
 * passes is recorded. A refusal goes through one helper that reports it and returns false.
 */
#include "engine/signed_release.h"

#include <curl/curl.h>

#include <chrono>
#include <optional>
#include <string>

#include "engine/downloader_thread.h"
#include "engine/public_keys.h"
#include "engine/release_check.h"
#include "engine/release_state.h"
#include "engine/state_file.h"
#include "engine/texts.h"
#include "engine/transfer.h"
#include "engine/window_binding.h"
#include "platform/code_page.h"
#include "platform/file.h"

namespace {

constexpr char16_t kRefusedCaption[] = u"Release refused";
constexpr long kHttpOk = 200;

bool Refuse(TDownloaderThread& worker, const std::u16string& problem) {
  worker.SetStatus(text_id::kCouldNotUpdate);
  worker.Report(problem, kRefusedCaption, platform::MessageIcon::Error);
  worker.Binding().ApplyFields(worker.fields);
  return false;
}

std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* body) {
  // libcurl is C code, so an exception from append must not pass through it.
  try {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
  } catch (...) {
    return 0;  // aborts the transfer, which then counts as missing
  }
}

// The body of <base>files.xml.minisig; nothing when the transfer failed or
// the server answered with anything but the file (an error page).
std::optional<std::string> FetchSignature(TDownloaderThread& worker) {
  CURL* curl = worker.transfer.get();
  const std::string address = platform::ToAnsi(worker.settings.baseAddress + u"files.xml.minisig");
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBody);
  ApplyTlsSwitches(worker, curl);
  const bool received = PerformTransfer(worker, curl);
  // Stays 0, and so fails the test below, when no response arrived.
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // The run's shared handle still points at the local body; the reset drops that pointer before
  // the string is gone and another transfer starts.
  curl_easy_reset(curl);
  if (!received || status != kHttpOk) return std::nullopt;
  return body;
}

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool AcceptSignedRelease(TDownloaderThread& worker) {
  const auto keys = ParsePublicKeyList(worker.settings.publicKeys);
  if (!keys) return Refuse(worker, u"The launcher's public key is not a minisign public key");

  const std::optional<std::string> signature = FetchSignature(worker);
  const std::filesystem::path releaseFile =
      ReleaseStatePath(StateFilePath(worker.settings.clientRoot, worker.settings.gamePath));
  const std::uint64_t accepted = ReadAcceptedRelease(releaseFile);
  // A missing signature is not handled apart: it goes into the check as nullopt, and the verdict
  // decides.
  const ReleaseVerdict verdict =
      CheckSignedRelease(*keys, worker.manifestBuffer, signature, accepted, UnixNow());
  if (!verdict.release) return Refuse(worker, platform::Utf8ToUtf16(verdict.problem));

  // With 7 recorded, release 8 is written and release 7 leaves the file alone, so the number never
  // goes down here.
  if (*verdict.release > accepted) {
    platform::CreateFolders(releaseFile.parent_path());  // a failure shows in the write
    WriteAcceptedRelease(releaseFile, *verdict.release);
  }
  return true;
}

bool RequireSha256(TDownloaderThread& worker, const ManifestSet& manifest, const File& self) {
  const std::optional<std::u16string> path = EntryWithoutSha256(manifest, self);
  if (!path) return true;
  return Refuse(worker, u"files.xml names no SHA-256 for " + *path);
}
