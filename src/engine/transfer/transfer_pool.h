#pragma once

#include <chrono>
#include <vector>

// The connections of one run. Every transfer of the run goes through one
// libcurl multi handle, whose cache keeps connections open from one request
// to the next (HTTP/1.1 keep-alive; where the server offers HTTP/2, the
// transfers share a connection as streams of their own). At most
// `connections` connections are open at once; transfers beyond them wait for
// one. Runs on the worker thread: its transfers' callbacks are called from
// Drive and Perform.
class TransferPool {
 public:
  explicit TransferPool(unsigned connections);
  ~TransferPool();
  TransferPool(const TransferPool&) = delete;
  TransferPool& operator=(const TransferPool&) = delete;

  // A transfer that has ended, with libcurl's result.
  struct Ended {
    void* curl = nullptr;
    int code = 0;
  };

  // Adds a configured easy handle; its transfer starts with the next Drive.
  void Add(void* curl);
  // Takes a handle out again, whether its transfer has ended or not.
  void Remove(void* curl) noexcept;
  // Moves every added transfer on, waiting up to `wait` for the network when
  // none has ended (the whole of it when none is added). The transfers that
  // ended are still added.
  std::vector<Ended> Drive(std::chrono::milliseconds wait);
  // Runs one transfer, the only one added, to its end: libcurl's result.
  int Perform(void* curl);

 private:
  void* multi_;
};
