#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/binding/window_thread.h"

// A window thread of its own, serving a queue of tasks: what the launcher's
// main thread is to the engine, for front ends without a window (update-cli)
// and for tests, so that waiting and posting behave as under the window.
class QueueWindowThread final : public WindowThread {
 public:
  QueueWindowThread();
  // Runs the tasks still queued, then ends the thread.
  ~QueueWindowThread() override;

  void Run(std::function<void()> task) override;
  void Post(std::function<void()> task) override;

 private:
  void Serve();

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};
