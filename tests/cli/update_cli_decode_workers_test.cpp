// update-cli decoding large files on one thread and on several: the same
// files either way, and a damaged stream reported the same way.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

  TestSite site_;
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

  TempFolder serial;
  TempFolder parallel;
  const ProgramResult one = Update(serial, server.BaseAddress(), "1");
  const ProgramResult two = Update(parallel, server.BaseAddress(), "2");

  ASSERT_EQ(one.exitCode, 0) << one.err;
  ASSERT_EQ(two.exitCode, 0) << two.err;
  EXPECT_EQ(two.out, one.out);
  EXPECT_TRUE(Files(parallel) == Files(serial));
  EXPECT_TRUE(ReadFileBytes(parallel / "big.dat") == large);
  EXPECT_TRUE(ReadFileBytes(parallel / "data/middle.bin") == middle);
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

}  // namespace
