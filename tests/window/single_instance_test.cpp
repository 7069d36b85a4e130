// One launcher per launcher file: a later start brings the running one to
// the front and ends.
#include <chrono>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "support/temp_folder.h"
#include "window/configured_launcher.h"
#include "window/qt/single_instance.h"

namespace {

// Serves the main thread until the condition holds or a few seconds passed.
template <typename Condition>
bool ServeUntil(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return condition();
}

TEST(SingleInstance, ALaterStartOfTheSameLauncherAsksTheFirstForTheFront) {
  TempFolder folder;
  int fronts = 0;
  std::unique_ptr<SingleInstance> first =
      SingleInstance::Claim(folder / "launcher", [&] { ++fronts; });
  ASSERT_TRUE(first);

  EXPECT_FALSE(SingleInstance::Claim(folder / "launcher", [] { FAIL() << "not the first"; }));
  EXPECT_TRUE(ServeUntil([&] { return fronts == 1; }));
  // The same file reached by another way is the same launcher.
  EXPECT_FALSE(SingleInstance::Claim(folder / "." / "launcher", [] {}));
  EXPECT_TRUE(ServeUntil([&] { return fronts == 2; }));

  // Another folder's launcher is a launcher of its own.
  TempFolder other;
  EXPECT_TRUE(SingleInstance::Claim(other / "launcher", [] {}));

  // Once the first has ended, the next start runs.
  first.reset();
  EXPECT_TRUE(SingleInstance::Claim(folder / "launcher", [] {}));
}

TEST(SingleInstance, ASecondStartOfTheLauncherEndsWithExitCodeZeroAndLeavesTheFirstRunning) {
  TempFolder folder;
  const std::filesystem::path launcher = ConfiguredLauncher(folder);
  const QString program = QString::fromStdString(launcher.string());
  QProcess first;
  first.setWorkingDirectory(QString::fromStdString(folder.path().string()));
  first.start(program, {});
  ASSERT_TRUE(first.waitForStarted());
  // The first start listens once it has claimed the launcher.
  const QString socket = SingleInstance::SocketPath(launcher);
  ASSERT_TRUE(ServeUntil([&] { return QFileInfo::exists(socket); }));

  QProcess second;
  second.start(program, {});
  const bool ended = second.waitForFinished(10000);
  if (!ended) second.kill();
  EXPECT_TRUE(ended) << "the second start should end at once";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);

  first.kill();
  first.waitForFinished();
}

}  // namespace
