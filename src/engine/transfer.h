#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <utility>

#include "engine/downloader_thread.h"

// libcurl calls its callbacks from C code, which an exception must never
// cross. A callback body runs inside GuardCallback: an exception is kept on
// the worker and the callback refuses the data (0), which aborts the
// transfer; PerformTransfer raises the kept exception again once libcurl has
// returned, so it reaches the worker's exception guard as if thrown there.
template <typename Body>
std::size_t GuardCallback(TDownloaderThread& worker, Body&& body);

// Performs the transfer configured on the handle; true on success.
bool PerformTransfer(TDownloaderThread& worker, void* curl);

// Sets the two TLS switches of the run on a handle (only when they are on).
void ApplyTlsSwitches(const TDownloaderThread& worker, void* curl);

// The bytes of a text percent-encoded by libcurl: every byte other than an
// ASCII letter, digit, "-", ".", "_" or "~" becomes "%" and two upper-case
// hexadecimal digits.
std::string PercentEncode(void* curl, const std::string& bytes);

template <typename Body>
std::size_t GuardCallback(TDownloaderThread& worker, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    worker.pendingError = std::current_exception();
    return 0;
  }
}
