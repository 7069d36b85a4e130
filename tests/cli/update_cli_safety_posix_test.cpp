// update-cli's safety where only POSIX systems can set the scene: a lock
// taken with flock, a file size limit standing in for a full disk.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/update_cli_safety_fixture.h"
#include "support/php_server.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using namespace update_cli_safety;
using ::testing::HasSubstr;

// update-cli started in a child process whose file size is limited, writing
// its output into files of `logs`.
pid_t StartUpdate(const std::vector<std::string>& argv, const fs::path& logs,
                  rlim_t fileSizeLimit) {
  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  const std::string out = (logs / "out").string();
  const std::string err = (logs / "err").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    // A write beyond the limit then fails with EFBIG, as on a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{fileSizeLimit, fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::execv(arguments[0], arguments.data());
    ::_exit(127);
  }
  return pid;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(UpdateCliSafety, ASecondRunOnTheSameFolderDoesNotStart) {
  site_.Publish();
  PhpServer server(site_.root());
  const int held = ::open((player_ / ".update.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  const ProgramResult second = RunProgram(Arguments(server.BaseAddress()));
  ::close(held);

  EXPECT_EQ(second.exitCode, 1);
  EXPECT_THAT(second.err, HasSubstr("Another update of this folder is running"));
  EXPECT_EQ(second.out, "");

  const ProgramResult later = RunProgram(Arguments(server.BaseAddress()));
  EXPECT_EQ(later.exitCode, 0) << later.err;
}

TEST_F(UpdateCliSafety, AFullDiskLeavesTheOldFileAndSaysWhy) {
  site_.Add({.path = "a.txt", .content = RandomBytes(300'000, 11)});
  site_.Publish();
  player_.Write("a.txt", "the good old file");
  PhpServer server(site_.root());

  const pid_t update = StartUpdate(Arguments(server.BaseAddress()), logs_.path(), 100'000);
  EXPECT_EQ(WaitForExit(update), 2);

  EXPECT_THAT(ReadFileBytes(logs_ / "err"), HasSubstr("a.txt: File too large"));
  EXPECT_EQ(ReadFileBytes(player_ / "a.txt"), "the good old file");
  EXPECT_FALSE(fs::exists(player_ / "a.txt.part"));
}

}  // namespace
