#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/run/update_run.h"

// libcurl calls its callbacks from C code, which an exception must never
// cross. A callback body runs inside GuardCallback: an exception is kept on
// the run and the callback refuses the data (0), which aborts the transfer;
// PerformTransfer raises the kept exception again once libcurl has returned,
// so it reaches the worker's exception guard as if thrown there.
template <typename Body>
std::size_t GuardCallback(UpdateRun& run, Body&& body);

// The libcurl write function type, with its data pointer.
using WriteFunction = std::size_t (*)(char*, std::size_t, std::size_t, void*);

// Sets up a transfer of the run on a handle that holds no options: address,
// write function with the run as its data, the TLS switches of the run, the
// connect and stall limits, and the buffer for libcurl's reason.
void SetUpTransfer(UpdateRun& run, void* curl, const std::string& address, WriteFunction write);

// How a transfer ended.
struct TransferResult {
  int code = 0;         // libcurl's result (0: the reply arrived completely)
  long httpStatus = 0;  // 0 when no status line arrived
  std::string reason;   // libcurl's reason in words, when it failed

  bool Completed() const { return code == 0; }
  // A failure that another try may mend: a reset, a stall, a reply cut short,
  // a connection that could not be opened in time, or an HTTP 5xx.
  bool Broken() const;
};

// Performs the transfer configured on the handle, on the run's connections.
TransferResult PerformTransfer(UpdateRun& run, void* curl);

// Where libcurl writes its reason for a failed transfer (CURL_ERROR_SIZE).
using TransferErrorBuffer = std::array<char, 256>;

// Makes libcurl write the handle's reasons into `buffer` instead of the one
// SetUpTransfer gives it: for transfers that run at the same time as others.
void UseErrorBuffer(void* curl, TransferErrorBuffer& buffer);

// How a transfer that libcurl ended with `code` went, its reason taken from
// `buffer`.
TransferResult EndedTransfer(void* curl, int code, const TransferErrorBuffer& buffer);

// "<address>: <reason>" for a failed transfer ("HTTP 404" when the server
// answered with an error status); empty when there is nothing to add, as when
// the writer refused the reply and has reported why.
std::u16string FailureReason(const TransferResult& result, const std::string& address);

// The pause before try number `tries` + 1 of a broken transfer; nothing when
// the tries are used up.
std::optional<std::chrono::milliseconds> RetryPause(const UpdateRun& run, int tries);
// Waits that pause; false when the tries are used up.
bool PauseBeforeRetry(const UpdateRun& run, int tries);

// The bytes of a text percent-encoded by libcurl: every byte other than an
// ASCII letter, digit, "-", ".", "_" or "~" becomes "%" and two upper-case
// hexadecimal digits.
std::string PercentEncode(void* curl, const std::string& bytes);
// A path with "/" between its folders, each name percent-encoded on its own
// and the "/" kept.
std::string PercentEncodePath(void* curl, std::string_view path);

template <typename Body>
std::size_t GuardCallback(UpdateRun& run, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    run.pendingError = std::current_exception();
    return 0;
  }
}
