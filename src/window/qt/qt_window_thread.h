#pragma once

#include <QObject>

#include "engine/binding/window_thread.h"

// The engine's way onto Qt's main thread: Run waits for the task to have run
// there (a blocking queued call), Post queues it and returns. Both keep the
// order in which the engine issued them, since both go through the one event
// queue of the main thread.
class QtWindowThread final : public WindowThread {
 public:
  // `context` lives on the main thread for as long as engine threads call.
  explicit QtWindowThread(QObject& context) : context_(context) {}

  void Run(std::function<void()> task) override;
  void Post(std::function<void()> task) override;

 private:
  QObject& context_;
};
