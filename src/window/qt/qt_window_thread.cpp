/*
 * Hands tasks to the thread the context object lives on, through that thread's event queue.
 */
#include "window/qt/qt_window_thread.h"

#include <QMetaObject>
#include <QThread>

void QtWindowThread::Run(std::function<void()> task) {
  // A blocking queued call to the caller's own thread would deadlock.
  if (QThread::currentThread() == context_.thread()) {
    task();
    return;
  }
  QMetaObject::invokeMethod(&context_, std::move(task), Qt::BlockingQueuedConnection);
}

void QtWindowThread::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection);
}
