#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/bz2_streams.h"
#include "support/run_program.h"
#include "support/started_program.h"
#include "support/temp_folder.h"
#include "support/test_site.h"

// update-cli run on a player's folder against a published site, where
// things go wrong.
namespace update_cli_safety {

namespace fs = std::filesystem;

constexpr std::int64_t kLarge = 9'437'185;  // fetched alone, by GET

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
    StartedProgram update(Arguments(baseAddress), logs_ / "out", logs_ / "err");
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
    update.Kill();
    EXPECT_EQ(update.Wait(), -1);
  }

  TestSite site_;
  TempFolder player_;
  TempFolder logs_;
};

}  // namespace update_cli_safety
