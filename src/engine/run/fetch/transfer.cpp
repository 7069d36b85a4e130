/*
 * Carries one libcurl transfer from set-up to verdict, and encodes the addresses such transfers
 * use. SetUpTransfer prepares the handle, PerformTransfer runs it, and EndedTransfer gathers code,
 * status and reason into a TransferResult. From that result Broken tells whether another try makes
 * sense, RetryPause how long to wait first, and FailureReason what to report. SetUpTransfer and
 * PerformTransfer share one error buffer per thread, so both must be called on the same thread.
 */
#include "engine/run/fetch/transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <thread>

#include "platform/code_page.h"
#include "platform/exception.h"
#include "platform/root_folder.h"
#include "platform/socket_error.h"

namespace {

// The header spells the size out without including curl; a libcurl with another size stops the
// build here instead of writing past the array.
static_assert(std::tuple_size_v<TransferErrorBuffer> == CURL_ERROR_SIZE);

// libcurl writes its reason into the buffer of the handle; the transfers set
// up here run one at a time on the worker thread.
thread_local TransferErrorBuffer errorBuffer;

}  // namespace

void SetUpTransfer(UpdateRun& run, void* curl, const std::string& address, WriteFunction write) {
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &run);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
  // libcurl checks both by default, so the options are touched only to switch a check off.
  if (run.settings.skipPeerVerification) curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
  if (run.settings.skipHostVerification) curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  if (!run.settings.caFile.empty()) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, run.settings.caFile.c_str());
  }
  // A connection that does not open in time, or a reply that brings no byte
  // for the stall limit, breaks the transfer instead of waiting for ever.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(run.settings.connectTimeout.count()));
  // Less than one byte per second throughout the stall time ends the transfer with
  // CURLE_OPERATION_TIMEDOUT, which Broken counts as worth another try.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                   static_cast<long>(run.settings.stallTimeout.count()));
  UseErrorBuffer(curl, errorBuffer);
}

void UseErrorBuffer(void* curl, TransferErrorBuffer& buffer) {
  // libcurl may fail without writing a reason; emptying the buffer keeps an earlier transfer's
  // words from being taken for this one's. The handle keeps only the pointer, so the buffer must
  // outlive the transfer.
  buffer[0] = '\0';
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, buffer.data());
}

TransferResult PerformTransfer(UpdateRun& run, void* curl) {
  const int code = run.pool.Perform(curl);
  // Comes before the result is built, as the aborted transfer would otherwise pass for a plain
  // write error. The exchange empties the slot, so a later transfer does not raise the same
  // exception again.
  if (run.pendingError) std::rethrow_exception(std::exchange(run.pendingError, nullptr));
  return EndedTransfer(curl, code, errorBuffer);
}

TransferResult EndedTransfer(void* curl, int code, const TransferErrorBuffer& buffer) {
  TransferResult result;
  result.code = code;
  // Read for failed transfers too: a status that arrived before the break still counts in Broken
  // and FailureReason.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.httpStatus);
  if (result.code != CURLE_OK) {
    result.reason =
        buffer[0] != '\0' ? buffer.data() : curl_easy_strerror(static_cast<CURLcode>(result.code));
    // The system's own words, when a system call failed ("Connection refused").
    long systemError = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &systemError);
    if (systemError != 0) {
      result.reason += " (" + platform::Utf16ToUtf8(platform::SocketErrorText(systemError)) + ")";
    }
  }
  return result;
}

bool TransferResult::Broken() const {
  // The code decides first, then the status: a complete reply with 503 is broken, one with 404 is
  // not. CURLE_WRITE_ERROR is not listed, so a reply refused by a callback is not fetched again
  // unless its status is 500 or above.
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return true;
    default:
      return httpStatus >= 500;
  }
}

std::u16string FailureReason(const TransferResult& result, const std::string& address) {
  std::string reason;
  // An error status goes before libcurl's own reason, even when the transfer failed as well.
  if (result.httpStatus >= 400) {
    reason = "HTTP " + std::to_string(result.httpStatus);
  } else if (result.code != CURLE_OK && result.code != CURLE_WRITE_ERROR) {
    reason = result.reason;
  }
  if (reason.empty()) return {};
  return platform::FromAnsi(address + ": " + reason);
}

std::optional<std::chrono::milliseconds> RetryPause(const UpdateRun& run, int tries) {
  // `tries` counts the tries already made, from 1. With transferTries at 4, the values 1, 2 and 3
  // give one, three and nine base pauses, and 4 gives nothing.
  if (tries >= run.settings.transferTries) return std::nullopt;
  // Growing pauses: one, three, nine times the base pause.
  auto pause = run.settings.retryPause;
  for (int n = 1; n < tries; ++n) pause *= 3;
  return pause;
}

bool PauseBeforeRetry(const UpdateRun& run, int tries) {
  const std::optional<std::chrono::milliseconds> pause = RetryPause(run, tries);
  if (pause) std::this_thread::sleep_for(*pause);
  return pause.has_value();
}

std::string PercentEncode(void* curl, const std::string& bytes) {
  // For an empty text the length 0 makes libcurl measure with strlen, which finds the terminating
  // NUL at once, so the result is empty too.
  char* escaped = curl_easy_escape(curl, bytes.data(), static_cast<int>(bytes.size()));
  LAUNCHER_ASSERT(escaped != nullptr);
  std::string result(escaped);
  curl_free(escaped);
  return result;
}

std::string PercentEncodePath(void* curl, std::string_view path) {
  std::string encoded;
  for (std::size_t start = 0;;) {
    // std::min turns npos into the end of the path, so the last name needs no case of its own. "a
    // b/c" gives "a%20b", "/", then "c"; an empty path gives an empty result.
    const std::size_t end = std::min(path.find('/', start), path.size());
    encoded += PercentEncode(curl, std::string(path.substr(start, end - start)));
    if (end == path.size()) return encoded;
    encoded += '/';
    start = end + 1;
  }
}
