/*
 * Runs configured libcurl transfers, bringing exceptions kept by callbacks back to the caller, and
 * sets options or encodes text for them.
 */
#include "engine/transfer.h"

#include <curl/curl.h>

#include "platform/exception.h"

bool PerformTransfer(TDownloaderThread& worker, void* curl) {
  const CURLcode result = curl_easy_perform(curl);
  // Checked before the result, as the aborted transfer also reports failure; the exchange clears
  // it for the next transfer.
  if (worker.pendingError) std::rethrow_exception(std::exchange(worker.pendingError, nullptr));
  return result == CURLE_OK;
}

void ApplyTlsSwitches(const TDownloaderThread& worker, void* curl) {
  if (worker.settings.skipPeerVerification) curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
  if (worker.settings.skipHostVerification) curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
}

std::string PercentEncode(void* curl, const std::string& bytes) {
  char* escaped = curl_easy_escape(curl, bytes.data(), static_cast<int>(bytes.size()));
  LAUNCHER_ASSERT(escaped != nullptr);
  std::string result(escaped);
  curl_free(escaped);
  return result;
}
