// What update-cli guarantees a player's folder when things go wrong: the old
// file kept through a kill, a stalled reply given up, and nothing a server
// names reaching the terminal raw. One run at a time: the _posix and
// _windows files beside this one, each with the system's own lock; a full
// disk: the _posix one.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/update_cli_safety_fixture.h"
#include "support/fault_server.h"
#include "support/php_server.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/this_system.h"

namespace {

using namespace update_cli_safety;
using ::testing::HasSubstr;
using ::testing::Not;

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

TEST_F(UpdateCliSafety, ControlCharactersFromTheServerAreShownEscaped) {
  if (kOnWindows) GTEST_SKIP() << "Windows file names cannot hold control characters";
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

}  // namespace
