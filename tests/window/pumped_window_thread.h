#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "engine/binding/window_thread.h"

// The window thread of a form without a toolkit: the thread that made it
// (the test's) runs the queued tasks whenever it calls Serve, as a message
// loop would. Run from another thread waits until they have been served.
class PumpedWindowThread final : public WindowThread {
 public:
  void Run(std::function<void()> task) override {
    if (std::this_thread::get_id() == owner_) {
      task();
      return;
    }
    std::promise<void> done;
    std::future<void> ran = done.get_future();
    Post([&task, &done] {
      try {
        task();
        done.set_value();
      } catch (...) {
        done.set_exception(std::current_exception());
      }
    });
    ran.get();
  }

  void Post(std::function<void()> task) override {
    const std::lock_guard<std::mutex> hold(lock_);
    tasks_.push_back(std::move(task));
    queued_.notify_one();
  }

  // Runs the tasks queued so far, after waiting up to `wait` for one to come.
  void Serve(std::chrono::milliseconds wait = std::chrono::milliseconds(10)) {
    std::deque<std::function<void()>> tasks;
    {
      std::unique_lock<std::mutex> hold(lock_);
      queued_.wait_for(hold, wait, [this] { return !tasks_.empty(); });
      tasks.swap(tasks_);
    }
    for (const std::function<void()>& task : tasks) task();
  }

 private:
  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex lock_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> tasks_;
};
