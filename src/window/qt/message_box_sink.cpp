/*
 * Provides the function that shows message boxes for callers on any thread. On the application's
 * thread it runs the box in a nested event loop; on another thread it queues the box to the
 * application's thread and sleeps until the box is destroyed. Either way the call returns after
 * the box has closed.
 */
#include "window/qt/message_box_sink.h"

#include <condition_variable>
#include <mutex>

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QString>
#include <QThread>

namespace {

QMessageBox* NewBox(const std::u16string& text, const std::u16string& caption,
                    platform::MessageIcon icon) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromStdU16String(caption),
                              QString::fromStdU16String(text), QMessageBox::Ok);
  switch (icon) {
    case platform::MessageIcon::None:
      break;
    case platform::MessageIcon::Error:
      box->setIcon(QMessageBox::Critical);
      break;
    case platform::MessageIcon::Warning:
      box->setIcon(QMessageBox::Warning);
      break;
    case platform::MessageIcon::Information:
      box->setIcon(QMessageBox::Information);
      break;
  }
  // Closing deletes the box, so callers free nothing, and the destruction is also the event that
  // wakes a waiting engine thread.
  box->setAttribute(Qt::WA_DeleteOnClose);
  return box;
}

// Shows the box from an engine thread and waits there until it is closed.
void ShowFromEngineThread(const std::u16string& text, const std::u16string& caption,
                          platform::MessageIcon icon) {
  // The queued lambdas use these locals and the parameters by reference from the main thread. They
  // stay valid because this function does not return before done is set.
  std::mutex lock;
  std::condition_variable closed;
  bool done = false;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        QMessageBox* box = NewBox(text, caption, icon);
        box->setWindowModality(Qt::NonModal);
        QObject::connect(box, &QObject::destroyed, [&] {
          // Notifying under the lock keeps the waiter from returning, and so destroying the
          // condition variable, while the notification is still running.
          const std::lock_guard guard(lock);
          done = true;
          closed.notify_one();
        });
        box->show();
      },
      Qt::QueuedConnection);
  std::unique_lock guard(lock);
  // The predicate covers a box closed before the wait begins as well as spurious wake-ups.
  closed.wait(guard, [&] { return done; });
}

}  // namespace

platform::MessageSink QtMessageSink() {
  return [](const std::u16string& text, const std::u16string& caption, platform::MessageIcon icon) {
    if (QThread::currentThread() != qApp->thread()) {
      ShowFromEngineThread(text, caption, icon);
      return;
    }
    QMessageBox* box = NewBox(text, caption, icon);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
  };
}
