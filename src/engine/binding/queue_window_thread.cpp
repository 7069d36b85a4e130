/*
 * One thread takes tasks off a locked queue in order and runs them; Run is a Post followed by a
 * wait on a local flag.
 */
#include "engine/binding/queue_window_thread.h"

QueueWindowThread::QueueWindowThread() : thread_([this] { Serve(); }) {}

QueueWindowThread::~QueueWindowThread() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void QueueWindowThread::Run(std::function<void()> task) {
  // Queuing here would deadlock: the thread would wait for a task that only it can run.
  if (std::this_thread::get_id() == thread_.get_id()) {
    task();
    return;
  }
  std::mutex doneLock;
  std::condition_variable doneChanged;
  bool done = false;
  Post([&] {
    task();
    // Notifying under doneLock keeps the caller from returning and destroying doneChanged while it
    // is still in use.
    std::lock_guard guard(doneLock);
    done = true;
    doneChanged.notify_one();
  });
  std::unique_lock wait(doneLock);
  doneChanged.wait(wait, [&] { return done; });
}

void QueueWindowThread::Post(std::function<void()> task) {
  {
    std::lock_guard guard(lock_);
    tasks_.push_back(std::move(task));
  }
  changed_.notify_one();
}

void QueueWindowThread::Serve() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [&] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    guard.unlock();
    task();
    guard.lock();
  }
}
