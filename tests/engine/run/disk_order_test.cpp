#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/disk_steps.h"
#include "platform/process.h"
#include "platform/update_script.h"
#include "support/php_server.h"
#include "support/temp_folder.h"
#include "support/test_site.h"
#include "support/this_system.h"
#include "support/update_run.h"

namespace {

using platform::DiskStep;

// Every step that decides what a power cut keeps, in the order performed, as
// "renamed a.txt", "file flushed data.dat", "folder flushed data.dat",
// "writes flushed"; the test may add steps of its own.
class DiskStepRecorder : public platform::DiskStepObserver {
 public:
  DiskStepRecorder() { platform::ObserveDiskSteps(this); }
  ~DiskStepRecorder() override { platform::ObserveDiskSteps(nullptr); }
  DiskStepRecorder(const DiskStepRecorder&) = delete;
  DiskStepRecorder& operator=(const DiskStepRecorder&) = delete;

  void Performed(DiskStep step, const std::string& name) override {
    static constexpr const char* kWords[] = {"renamed ", "file flushed ", "folder flushed ",
                                             "writes flushed"};
    Add(kWords[static_cast<int>(step)] + name);
  }
  void Add(const std::string& step) {
    const std::lock_guard lock(mutex_);
    steps_.push_back(step);
  }

  // Where a step was first performed; fails the test when it never was.
  std::size_t First(const std::string& step) const {
    const std::lock_guard lock(mutex_);
    const auto found = std::find(steps_.begin(), steps_.end(), step);
    EXPECT_NE(found, steps_.end()) << step << " in " << ::testing::PrintToString(steps_);
    return static_cast<std::size_t>(found - steps_.begin());
  }
  // Where a step was last performed; 0 when it never was.
  std::size_t Last(const std::string& step) const {
    const std::lock_guard lock(mutex_);
    const auto found = std::find(steps_.rbegin(), steps_.rend(), step);
    return found == steps_.rend() ? 0 : static_cast<std::size_t>(steps_.rend() - found - 1);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> steps_;
};

std::string RandomBytes(std::size_t count) {
  std::mt19937 generator(7);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

TEST(DiskOrder, DataDatIsWrittenOnlyOnceEveryFileOfTheRunIsOnTheDisk) {
  TestSite site;
  site.Add({.path = "a.txt", .content = "a", .timestamp = 10.0});
  site.Add({.path = "data\\b.txt", .content = "b", .timestamp = 30.0});
  // Above the single-request limit: fetched alone and decoded block by block.
  site.Add({.path = "large.pak", .content = RandomBytes(9'437'185), .timestamp = 20.0});
  site.Publish();
  PhpServer server(site.root());
  TempFolder client;
  DiskStepRecorder disk;

  UpdateRequest request;
  request.client = client.path();
  request.baseAddress = server.BaseAddress();
  const UpdateOutcome run = RunUpdate(request);
  ASSERT_TRUE(run.inStep);

  const std::size_t flushed = disk.First("writes flushed");
  for (const char* entry : {"a.txt", "b.txt", "large.pak"}) {
    SCOPED_TRACE(entry);
    EXPECT_LT(disk.First(std::string("renamed ") + entry), flushed);
  }
  // data.dat itself: its content on the disk before its rename, the rename
  // on the disk before the run ends (on Windows the file system's journal
  // keeps the rename itself).
  const std::size_t written = disk.First("file flushed data.dat");
  const std::size_t renamed = disk.First("renamed data.dat");
  EXPECT_LT(flushed, written);
  EXPECT_LT(written, renamed);
  if (!kOnWindows) {
    EXPECT_LT(renamed, disk.First("folder flushed data.dat"));
  }
  EXPECT_LT(disk.Last("renamed large.pak"), flushed);
}

TEST(DiskOrder, NewLauncherIsOnTheDiskBeforeTheUpdateScriptStarts) {
  TestSite site;
  site.SetSelf("launcher", "new launcher");
  site.Publish();
  PhpServer server(site.root());
  TempFolder client;
  DiskStepRecorder disk;
  const platform::ProgramStarter previous = platform::InstallProgramStarter(
      [&disk](const std::vector<std::string>&, const std::filesystem::path&) {
        disk.Add("script started");
        return true;
      });

  UpdateRequest request;
  request.client = client.path();
  request.baseAddress = server.BaseAddress();
  request.selfUpdate = SelfUpdateMode::ReplaceAndRestart;
  request.launcherPath = client.Write("launcher", "old launcher");
  const UpdateOutcome run = RunUpdate(request);
  platform::InstallProgramStarter(previous);
  ASSERT_EQ(run.ending, TDownloaderThread::Ending::Quitting);

  const std::string script = platform::kUpdateScriptName;
  const std::size_t flushed = disk.First("writes flushed");
  EXPECT_LT(disk.First("renamed launcher.new"), flushed);
  EXPECT_LT(flushed, disk.First("renamed " + script));
  EXPECT_LT(disk.First((kOnWindows ? "renamed " : "folder flushed ") + script),
            disk.First("script started"));
}

}  // namespace
