#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/update_script.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

// Runs the real script against a stand-in launcher process: it must end that
// process, swap the files, start the new launcher and remove itself.
TEST(UpdateScript, SwapsTheLauncherAndStartsIt) {
  TempFolder folder;
  folder.Write("old launcher", "old");
  // The new launcher proves it was started by leaving a mark; its name holds
  // shell syntax that must stay a name.
  const std::string name = "new $(touch pwned) 'launcher'";
  folder.Write(name + ".new", "#!/bin/sh\ntouch started\n");
  const pid_t running = ::fork();
  if (running == 0) {
    ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }

  platform::UpdateScriptPlan plan;
  plan.processId = running;
  plan.runningFileName = "old launcher";
  plan.launcher = name;
  plan.replacementExists = true;
  folder.Write("update.sh", platform::ComposeUpdateScript(plan));
  const ProgramResult run = RunProgram({"/bin/sh", (folder / "update.sh").string()}, folder.path());

  int status = 0;
  ASSERT_EQ(::waitpid(running, &status, 0), running);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "old launcher"));
  EXPECT_FALSE(std::filesystem::exists(folder / (name + ".new")));
  EXPECT_FALSE(std::filesystem::exists(folder / "update.sh"));
  EXPECT_NE(
      std::filesystem::status(folder / name).permissions() & std::filesystem::perms::owner_exec,
      std::filesystem::perms::none);
  for (int i = 0; i < 100 && !std::filesystem::exists(folder / "started"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "started"));
  EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST(UpdateScript, WithoutReplacementNothingIsRenamed) {
  platform::UpdateScriptPlan plan;
  plan.processId = 42;
  plan.runningFileName = "launcher";
  plan.launcher = "other";
  const std::string script = platform::ComposeUpdateScript(plan);
  EXPECT_EQ(script.find("mv "), std::string::npos);
  EXPECT_NE(script.find("kill -TERM 42 2>/dev/null\n"), std::string::npos);
  EXPECT_NE(script.find("setsid './other'"), std::string::npos);
}

}  // namespace
