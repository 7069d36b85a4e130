// What update-cli guarantees a player's folder when things go wrong: one run
// at a time, the old file kept through a kill or a full disk, and nothing a
// server names reaching the terminal raw.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "support/bz2_streams.h"
#include "support/fault_server.h"
#include "support/php_server.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_site.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::int64_t kLarge = 9'437'185;  // fetched alone, by GET

// update-cli started in a child process whose file size is limited (0: no
// limit), writing its output into files of `logs`.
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
    if (fileSizeLimit != 0) {
      // A write beyond the limit then fails with EFBIG, as on a full disk.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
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

class UpdateCliSafety : public ::testing::Test {
 protected:
  std::vector<std::string> Arguments(const std::string& baseAddress) const {
    return {BuiltProgram("update-cli"), "--dir", player_.path().string(), baseAddress};
  }

  // Publishes big.dat, a large entry of more than one bzip2 block, and returns its content.
  std::string PublishBigEntry() {
    std::string content = RandomBytes(2'000'000, 11);
    site_.Add({.path = "big.dat", .content = content, .size = kLarge});
    site_.Publish();
    return content;
  }

  // Starts a run against a server that stalls big.dat's reply and kills it
  // once the saved stream and the temporary file hold bytes.
  void KillDuringBigEntry(const std::string& baseAddress) {
    const pid_t update = StartUpdate(Arguments(baseAddress), logs_.path(), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto sizeOf = [](const fs::path& path) {
      std::error_code error;
      const auto size = fs::file_size(path, error);
      return error ? 0 : size;
    };
    while (std::chrono::steady_clock::now() < deadline &&
           (sizeOf(player_ / "big.dat.bz2.part") < 1'200'000 ||
            sizeOf(player_ / "big.dat.part") == 0)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(update, SIGKILL);
    EXPECT_EQ(WaitForExit(update), -1);
  }

  TestSite site_;
  TempFolder player_;
  TempFolder logs_;
};

TEST_F(UpdateCliSafety, HelpPrintsTheUsageAndExitsZero) {
  const ProgramResult help = RunProgram({BuiltProgram("update-cli"), "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_THAT(help.out, HasSubstr("usage: update-cli"));
  EXPECT_THAT(help.out, HasSubstr("--stall-timeout SECONDS"));
  EXPECT_THAT(help.out, HasSubstr("--connections N"));
  EXPECT_EQ(help.err, "");
}

TEST_F(UpdateCliSafety, TimeLimitsAreWholeSecondsAboveZero) {
  for (const char* value : {"0", "-1", "1.5", "x", ""}) {
    for (const char* option : {"--connect-timeout", "--stall-timeout"}) {
      const ProgramResult run =
          RunProgram({BuiltProgram("update-cli"), option, value, "http://127.0.0.1/"});
      EXPECT_EQ(run.exitCode, 1) << option << " " << value;
      EXPECT_THAT(run.err, HasSubstr(std::string(option) + " needs a whole number of seconds"));
    }
  }
}

TEST_F(UpdateCliSafety, CountsAreWholeNumbersWithinTheirRange) {
  struct Case {
    const char* option;
    const char* aboveMost;
    const char* message;
  };
  const Case cases[] = {
      {"--decode-workers", "257", "--decode-workers needs a whole number from 1 to 256"},
      {"--connections", "17", "--connections needs a whole number from 1 to 16"},
  };
  for (const Case& c : cases) {
    for (const char* value : {"0", c.aboveMost, "-1", "2.5", "x", ""}) {
      const ProgramResult run =
          RunProgram({BuiltProgram("update-cli"), c.option, value, "http://127.0.0.1/"});
      EXPECT_EQ(run.exitCode, 1) << c.option << " " << value;
      EXPECT_THAT(run.err, HasSubstr(c.message));
    }
  }
}

TEST_F(UpdateCliSafety, AStalledReplyIsGivenUpAfterTheStallLimitAndTriedAgain) {
  site_.Publish();
  FaultServer server(site_.root());
  server.Break("files.xml", {.fault = Fault::Stall, .after = 3, .times = 1});

  std::vector<std::string> argv = Arguments(server.BaseAddress());
  argv.insert(argv.begin() + 1, {"--stall-timeout", "1", "--connect-timeout", "5"});
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult run = RunProgram(argv);

  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("All files are up to date"));
  EXPECT_EQ(server.Requests("files.xml"), 2);
  // One second of stall and the first pause (5 s), far below the default 60 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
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

TEST_F(UpdateCliSafety, ControlCharactersFromTheServerAreShownEscaped) {
  site_.Add({.path = "red\x1b[31m\a.txt", .content = "x"});
  site_.Publish();
  PhpServer server(site_.root());

  const ProgramResult run = RunProgram(Arguments(server.BaseAddress()));

  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Downloading red\\x1b[31m\\x07.txt"));
  EXPECT_THAT(run.out + run.err, Not(HasSubstr("\x1b")));
}

TEST_F(UpdateCliSafety, AKillDuringATransferLeavesTheOldFile) {
  const std::string content = PublishBigEntry();
  player_.Write("big.dat", "the good old file");
  FaultServer server(site_.root());
  server.Break("big.dat.bz2", {.fault = Fault::Stall, .after = 1'200'000, .times = 1});

  KillDuringBigEntry(server.BaseAddress());

  EXPECT_GT(fs::file_size(player_ / "big.dat.part"), 0u);  // beside the file, not in its place
  EXPECT_EQ(ReadFileBytes(player_ / "big.dat"), "the good old file");

  // The next run decodes the saved bytes again and asks only for the rest.
  const std::string saved = ReadFileBytes(player_ / "big.dat.bz2.part");
  const auto savedBytes = static_cast<long long>(saved.size() - saved.find('\n') - 1);
  const ProgramResult next = RunProgram(Arguments(server.BaseAddress()));
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_GT(savedBytes, 1'000'000);
  EXPECT_EQ(server.RangeStarts("big.dat.bz2"), (std::vector<long long>{0, savedBytes}));
  EXPECT_EQ(ReadFileBytes(player_ / "big.dat"), content);
  for (const char* left : {"big.dat.part", "big.dat.bz2.part", ".update.partial"}) {
    EXPECT_FALSE(fs::exists(player_ / left)) << left;
  }
}

TEST_F(UpdateCliSafety, PartialFilesOfAnEntryThatLeftTheManifestAreRemoved) {
  PublishBigEntry();
  player_.Write("big.dat", "the good old file");
  {
    FaultServer server(site_.root());
    server.Break("big.dat.bz2", {.fault = Fault::Stall, .after = 1'200'000, .times = 1});
    KillDuringBigEntry(server.BaseAddress());
  }
  ASSERT_TRUE(fs::exists(player_ / "big.dat.bz2.part"));

  // The next release no longer has the entry.
  TestSite next;
  next.Add({.path = "readme.txt", .content = "Welcome\n"});
  next.Publish();
  InstallBatchEndpoint(next.root());
  PhpServer server(next.root());
  const ProgramResult run = RunProgram(Arguments(server.BaseAddress()));

  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(player_ / "readme.txt"), "Welcome\n");
  EXPECT_EQ(ReadFileBytes(player_ / "big.dat"), "the good old file");  // not the run's to remove
  for (const char* left : {"big.dat.part", "big.dat.bz2.part", ".update.partial"}) {
    EXPECT_FALSE(fs::exists(player_ / left)) << left;
  }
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
