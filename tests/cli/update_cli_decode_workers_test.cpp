// update-cli decoding large files on one thread and on several: the same
// files either way, and a damaged stream reported the same way.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/bz2_streams.h"
#include "support/php_server.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_site.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr std::int64_t kLarge = 9'437'185;  // fetched alone, by GET

// Several bzip2 blocks of text and of random bytes.
std::string LargeContent() {
  return NumberedLines(1'500'000) + RandomBytes(1'800'000, 7) + NumberedLines(400'000);
}

class UpdateCliDecodeWorkers : public ::testing::Test {
 protected:
  ProgramResult Update(const TempFolder& player, const std::string& baseAddress,
                       const char* workers) const {
    return RunProgram({BuiltProgram("update-cli"), "--dir", player.path().string(),
                       "--decode-workers", workers, baseAddress});
  }

  // The player's files, each with its bytes, without data.dat's folder.
  static std::vector<std::pair<std::string, std::string>> Files(const TempFolder& player) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& item : fs::recursive_directory_iterator(player.path())) {
      if (!item.is_regular_file()) continue;
      files.emplace_back(fs::relative(item.path(), player.path()).string(),
                         ReadFileBytes(item.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  // Updates the empty folders serial_ (1 decode worker) and parallel_ (2)
  // from the server; both runs must end in step with the same files.
  std::pair<ProgramResult, ProgramResult> UpdateOnOneWorkerAndOnTwo(
      const std::string& baseAddress) const {
    std::pair<ProgramResult, ProgramResult> runs{Update(serial_, baseAddress, "1"),
                                                 Update(parallel_, baseAddress, "2")};
    EXPECT_EQ(runs.first.exitCode, 0) << runs.first.err;
    EXPECT_EQ(runs.second.exitCode, 0) << runs.second.err;
    EXPECT_TRUE(Files(parallel_) == Files(serial_));
    return runs;
  }

  TestSite site_;
  TempFolder serial_;
  TempFolder parallel_;
};

TEST_F(UpdateCliDecodeWorkers, OneWorkerAndTwoWriteTheSameFiles) {
  const std::string large = LargeContent();
  const std::string middle = RandomBytes(2'200'000, 3);  // in a batch, between small files
  site_.Add({.path = "big.dat", .content = large, .size = kLarge});
  site_.Add({.path = "a.txt", .content = "first small file\n"});
  site_.Add({.path = "data\\middle.bin", .content = middle});
  site_.Add({.path = "z.txt", .content = "last small file\n"});
  site_.Publish();
  PhpServer server(site_.root());

  const auto [one, two] = UpdateOnOneWorkerAndOnTwo(server.BaseAddress());

  EXPECT_EQ(two.out, one.out);
  EXPECT_TRUE(ReadFileBytes(parallel_ / "big.dat") == large);
  EXPECT_TRUE(ReadFileBytes(parallel_ / "data/middle.bin") == middle);
}

// The manifest gives the stream's exact size (a batch brings the entry): a
// block-parallel decoder knows its last bytes have come only from it.
TEST_F(UpdateCliDecodeWorkers, ADamagedBlockInTheMiddleIsReportedAndKeepsTheOldFile) {
  const std::string large = LargeContent();
  site_.Add({.path = "big.dat", .content = large});
  site_.Publish();
  const std::string stream = Bz2(large);
  site_.ReplaceStream("big.dat", FlipBit(stream, stream.size() / 2 * 8));
  PhpServer server(site_.root());

  for (const char* workers : {"1", "2"}) {
    SCOPED_TRACE(std::string("decode workers: ") + workers);
    TempFolder player;
    player.Write("big.dat", "the good old file");
    const ProgramResult run = Update(player, server.BaseAddress(), workers);

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("BZ_Error: -4"));
    EXPECT_EQ(ReadFileBytes(player / "big.dat"), "the good old file");
    EXPECT_FALSE(fs::exists(player / "big.dat.part"));
  }
}

std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Small files of every kind, in folders, all in batches; in the order they
// are downloaded in (by path).
std::vector<std::pair<std::string, std::string>> SmallFiles(std::size_t count) {
  std::vector<std::pair<std::string, std::string>> files;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = "set" + std::to_string(i % 7) + "\\file" + std::to_string(i) + ".dat";
    const auto seed = static_cast<std::uint32_t>(i);
    switch (i % 4) {
      case 0:
        files.emplace_back(name, NumberedLines(500 + i * 331));
        break;
      case 1:
        files.emplace_back(name, RandomBytes(100 + i * 97, seed));
        break;
      case 2:
        files.emplace_back(name, LongRuns(20'000 + i * 13, seed));
        break;
      default:
        files.emplace_back(name, std::string(i % 3, 'x'));
        break;
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The entries named by "Downloading ..." lines, in the order shown.
std::vector<std::string> Shown(const std::string& out) {
  std::vector<std::string> shown;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Downloading set")) shown.push_back(line.substr(12));
  }
  return shown;
}

TEST_F(UpdateCliDecodeWorkers, ManySmallFilesComeOutTheSameOnOneWorkerAndOnTwo) {
  const auto files = SmallFiles(600);
  for (const auto& [path, content] : files) site_.Add({.path = path, .content = content});
  site_.Publish();
  PhpServer server(site_.root());

  const auto [one, two] = UpdateOnOneWorkerAndOnTwo(server.BaseAddress());

  for (const auto& [path, content] : files) {
    EXPECT_TRUE(ReadFileBytes(parallel_ / Slashed(path)) == content) << path;
  }
  // Which entries a status line catches depends on timing; their order does not.
  for (const ProgramResult* run : {&one, &two}) {
    const std::vector<std::string> shown = Shown(run->out);
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << run->out;
    EXPECT_TRUE(run->out.ends_with("Download complete, You may start the game\n")) << run->out;
  }
}

// Entries are decoded on several workers at once: the first damaged one ends
// the run with the report it has on one worker, and no entry after it is
// written.
TEST_F(UpdateCliDecodeWorkers, TheFirstDamagedEntryAmongManyEndsTheRun) {
  constexpr std::size_t kDamaged = 200;
  const auto files = SmallFiles(300);
  for (const auto& [path, content] : files) site_.Add({.path = path, .content = content});
  site_.Publish();
  for (const std::size_t damaged : {kDamaged, kDamaged + 60}) {  // the second changes nothing
    const std::string stream = Bz2(files[damaged].second);
    site_.ReplaceStream(files[damaged].first, FlipBit(stream, stream.size() / 2 * 8));
  }
  PhpServer server(site_.root());

  std::vector<std::string> reports;
  for (const char* workers : {"1", "2"}) {
    SCOPED_TRACE(std::string("decode workers: ") + workers);
    TempFolder player;
    for (const auto& [path, content] : files) player.Write(Slashed(path), "old");
    const ProgramResult run = Update(player, server.BaseAddress(), workers);

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("BZ_Error: -4"));
    // The last report, after the decoder's own: the one that ends the run.
    reports.push_back(run.err.substr(run.err.rfind("\nUnable to download")));
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string path = Slashed(files[i].first);
      EXPECT_TRUE(ReadFileBytes(player / path) == (i < kDamaged ? files[i].second : "old")) << path;
      EXPECT_FALSE(fs::exists(player / (path + ".part"))) << path;
    }
    EXPECT_FALSE(fs::exists(player / "data.dat"));
  }
  EXPECT_EQ(reports[1], reports[0]);
}

}  // namespace
