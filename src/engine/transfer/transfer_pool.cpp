#include "engine/transfer/transfer_pool.h"

#include <curl/curl.h>

#include "platform/exception.h"

namespace {

// The longest a Perform waits for the network at once: libcurl's own timers
// (connect and stall limits, the progress function) run at least this often.
constexpr std::chrono::milliseconds kLongestWait{1'000};

}  // namespace

TransferPool::TransferPool(unsigned connections) : multi_(curl_multi_init()) {
  LAUNCHER_ASSERT(multi_ != nullptr);
  const long limit = connections > 0 ? static_cast<long>(connections) : 1L;
  curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, limit);
  curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, limit);
  curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, limit);
  curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
}

TransferPool::~TransferPool() {
  curl_multi_cleanup(multi_);
}

void TransferPool::Add(void* curl) {
  LAUNCHER_ASSERT(curl_multi_add_handle(multi_, curl) == CURLM_OK);
}

void TransferPool::Remove(void* curl) noexcept {
  // Fails only for a handle that was never added, which leaves nothing to do.
  curl_multi_remove_handle(multi_, curl);
}

std::vector<TransferPool::Ended> TransferPool::Drive(std::chrono::milliseconds wait) {
  int running = 0;
  LAUNCHER_ASSERT(curl_multi_perform(multi_, &running) == CURLM_OK);
  std::vector<Ended> ended;
  int left = 0;
  while (const CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg == CURLMSG_DONE) ended.push_back({message->easy_handle, message->data.result});
  }
  // With no transfer running this is a plain wait, for a retry's pause.
  if (ended.empty()) {
    LAUNCHER_ASSERT(curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr) ==
                    CURLM_OK);
  }
  return ended;
}

int TransferPool::Perform(void* curl) {
  Add(curl);
  for (;;) {
    for (const Ended& ended : Drive(kLongestWait)) {
      if (ended.curl != curl) continue;
      Remove(curl);
      return ended.code;
    }
  }
}
