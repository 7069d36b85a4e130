/*
 * Calls the message sink from an engine thread and from the main thread and finds the box among
 * the application's top-level widgets. Each test clicks Ok itself, since the sink call returns
 * only after its box is answered.
 */
#include "window/qt/message_box_sink.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

// Yields null while no box is visible, so callers can poll it.
QMessageBox* ShownBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  }
  return nullptr;
}

TEST(QtMessageSink, AnEngineThreadWaitsForItsBoxWhileTheMainThreadGoesOn) {
  const platform::MessageSink sink = QtMessageSink();
  std::atomic<bool> returned = false;
  std::thread engine([&] {
    sink(u"files.xml", u"Unable to download...", platform::MessageIcon::Error);
    returned = true;
  });

  // The main thread keeps serving events while the box is up.
  QMessageBox* box = nullptr;
  // One deadline bounds both loops: the box's appearance and the sink's return share ten seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!(box = ShownBox()) && std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "files.xml");
  EXPECT_EQ(box->windowTitle(), "Unable to download...");
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->windowModality(), Qt::NonModal);
  // Gives the engine thread time to set the flag if the sink did not wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned);

  box->button(QMessageBox::Ok)->click();
  while (!returned && std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  engine.join();
  EXPECT_TRUE(returned);
}

TEST(QtMessageSink, OnTheMainThreadTheBoxIsApplicationModal) {
  const platform::MessageSink sink = QtMessageSink();
  bool checked = false;
  // Queued before the sink call, which blocks this thread; the timer fires from the event loop
  // that runs while the box is up.
  QTimer::singleShot(0, [&] {
    QMessageBox* box = ShownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), box);
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    checked = true;
    box->button(QMessageBox::Ok)->click();
  });
  sink(u"https://news.example/", u"NewWindow2", platform::MessageIcon::Information);
  EXPECT_TRUE(checked);
}

}  // namespace
