/*
 * Runs whole updates against a local PHP server whose site offers a launcher, and checks what
 * becomes of the launcher's file, the client files and the window. The fixture puts a recorder in
 * place of the program starter, so that a test can see what the run would have started. A test
 * first sets the site's launcher entry and then calls Update(), which publishes the site, serves
 * it and runs once. The last test does without the fixture and leaves the self-update mode at its
 * default, where the launcher is replaced in place.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/update_script.h"
#include "support/php_server.h"
#include "support/temp_folder.h"
#include "support/test_site.h"
#include "support/this_system.h"
#include "support/update_run.h"

namespace {

using ::testing::ElementsAre;

// The launcher lies in the client folder as "launcher"; programs it would
// start are recorded instead.
class SelfUpdateRun : public ::testing::Test {
 protected:
  SelfUpdateRun() {
    // The starter replaced here is kept and put back by the destructor: the lambda holds a pointer
    // to this fixture and must not be called once the fixture is gone.
    previousStarter_ = platform::InstallProgramStarter(
        [this](const std::vector<std::string>& argv, const std::filesystem::path& folder) {
          started_.push_back(argv);
          startedIn_ = folder;
          return true;
        });
    launcher_ = client_.Write("launcher", "old launcher");
    // Shows how far a run went: the file reaches the client folder only when the run goes on from
    // the launcher to the client files.
    site_.Add({.path = "a.txt", .content = "a"});
  }
  ~SelfUpdateRun() override { platform::InstallProgramStarter(previousStarter_); }

  UpdateOutcome Update() {
    // Published here and not in the constructor, so that the launcher entry a test sets beforehand
    // is part of the site.
    site_.Publish();
    PhpServer server(site_.root());
    UpdateRequest request;
    request.client = client_.path();
    request.baseAddress = server.BaseAddress();
    request.selfUpdate = SelfUpdateMode::ReplaceAndRestart;
    request.launcherPath = launcher_;
    return RunUpdate(request);
  }

  TestSite site_;
  TempFolder client_;
  std::filesystem::path launcher_;
  std::vector<std::vector<std::string>> started_;
  std::filesystem::path startedIn_;
  platform::ProgramStarter previousStarter_;
};

TEST_F(SelfUpdateRun, NewLauncherIsFetchedAsNewAndHandedToTheUpdateScript) {
  site_.SetSelf("launcher", "new launcher");

  const UpdateOutcome run = Update();

  EXPECT_EQ(run.ending, TDownloaderThread::Ending::Quitting);
  EXPECT_TRUE(run.quitRequested);
  EXPECT_THAT(run.statuses, ElementsAre("Downloading updates list", "Downloading launcher"));
  EXPECT_FALSE(run.window.startEnabled);
  // The bars show the self entry's progress, as the amount text does.
  const auto launcherStream = static_cast<std::int64_t>(Bz2("new launcher").size());
  EXPECT_EQ(run.window.totalMax, launcherStream);
  EXPECT_EQ(run.window.totalPosition, launcherStream);
  // The stream of so short a text is far below a megabyte, so both amounts show as 0 while the
  // percentage still reaches 100.
  EXPECT_EQ(run.window.downloadCaption, "0 MB of 0 MB (100%)");
  EXPECT_EQ(ReadFileBytes(client_ / "launcher.new"), "new launcher");
  EXPECT_EQ(ReadFileBytes(launcher_), "old launcher");
  EXPECT_FALSE(std::filesystem::exists(client_ / "a.txt"));  // the new launcher updates the client

  // The script swaps the new launcher in for this process's file; its text
  // is the platform layer's (update_script tests).
  platform::UpdateScriptPlan plan;
  plan.processId = platform::CurrentProcessId();
  plan.runningFileName = "launcher";
  plan.launcher = "launcher";
  plan.replacementExists = true;
  const std::string script = (client_ / platform::kUpdateScriptName).string();
  EXPECT_EQ(ReadFileBytes(script), platform::ComposeUpdateScript(plan));
  ASSERT_EQ(started_.size(), 1u);
  // Only the last argument is compared, which leaves open what the command names before the
  // script.
  EXPECT_EQ(started_.front().back(), script);
  EXPECT_EQ(startedIn_, client_.path());
}

TEST_F(SelfUpdateRun, CurrentLauncherIsLeftAloneAndTheRunGoesOn) {
  // The same content the constructor wrote to the client, so there is nothing newer to fetch.
  site_.SetSelf("launcher", "old launcher");

  const UpdateOutcome run = Update();

  EXPECT_EQ(run.ending, TDownloaderThread::Ending::EndPhase);
  // The status after the updates list is already the file check: no "Downloading launcher" comes
  // between them.
  EXPECT_EQ(run.statuses[1], "Checking files, please wait...");
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(ReadFileBytes(client_ / "a.txt"), "a");
}

TEST_F(SelfUpdateRun, DigestMismatchInstallsNothingAndSkipsTheClientFiles) {
  // The third argument is the digest the site states for the launcher. The content does not have
  // it, so the download itself succeeds and the comparison afterwards fails.
  site_.SetSelf("launcher", "new launcher", "0123456789abcdef0123456789abcdef");

  const UpdateOutcome run = Update();

  EXPECT_THAT(run.messages, ElementsAre("launcher: Hashes mismatch!"));
  EXPECT_THAT(run.statuses, ElementsAre("Downloading updates list", "Downloading launcher",
                                        "Could not update files"));
  EXPECT_EQ(run.ending, TDownloaderThread::Ending::EndPhase);
  EXPECT_TRUE(run.window.startEnabled);
  // Without a script nothing can later swap in the file that failed the check.
  EXPECT_FALSE(std::filesystem::exists(client_ / platform::kUpdateScriptName));
  EXPECT_FALSE(std::filesystem::exists(client_ / "a.txt"));
  EXPECT_TRUE(started_.empty());
}

TEST_F(SelfUpdateRun, FailedDownloadNamesTheLauncher) {
  site_.SetSelf("launcher", "new launcher");
  // The reply is a page and no bz2 stream, so the run fails while downloading, with another
  // message than for a wrong digest.
  site_.ReplaceStream("launcher", "<html>gone</html>");

  const UpdateOutcome run = Update();

  EXPECT_THAT(run.messages, ElementsAre("Unable to download...: launcher"));
  EXPECT_EQ(run.statuses.back(), "Could not update files");
  EXPECT_TRUE(run.window.fullCheckEnabled);
  EXPECT_FALSE(std::filesystem::exists(client_ / platform::kUpdateScriptName));
}

TEST(SelfUpdateInPlace, LauncherFileOfTheClientIsFetchedInPlaceAndMadeExecutable) {
  TestSite site;
  TempFolder client;
  client.Write("launcher", "old launcher");
  site.SetSelf("launcher", "new launcher");
  site.Add({.path = "a.txt", .content = "a"});
  site.Publish();
  PhpServer server(site.root());

  // Neither selfUpdate nor launcherPath is set, so the launcher is handled as a file of the client
  // folder and the run goes on to a.txt.
  UpdateRequest request;
  request.client = client.path();
  request.baseAddress = server.BaseAddress();
  const UpdateOutcome run = RunUpdate(request);

  EXPECT_TRUE(run.inStep);
  EXPECT_EQ(ReadFileBytes(client / "launcher"), "new launcher");
  // The ".new" name belongs to the swap by script, which this mode does not use.
  EXPECT_FALSE(std::filesystem::exists(client / "launcher.new"));
  if (!kOnWindows) {  // Windows has no executable bit: a program is one by its name
    EXPECT_NE(std::filesystem::status(client / "launcher").permissions() &
                  std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
  }
  EXPECT_EQ(ReadFileBytes(client / "a.txt"), "a");
}

}  // namespace
