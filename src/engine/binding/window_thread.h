#pragma once

#include <functional>

// The window's thread as the engine's threads reach it.
class WindowThread {
 public:
  virtual ~WindowThread() = default;
  // Runs the task on the window's thread and returns after it has run.
  // Called on the window's thread itself, it runs the task at once.
  virtual void Run(std::function<void()> task) = 0;
  // Queues the task for the window's thread and returns at once. Tasks run in
  // the order they were queued or run.
  virtual void Post(std::function<void()> task) = 0;
};
