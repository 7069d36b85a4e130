// A file another program holds open cannot be replaced on Windows (a running
// game keeps its executable and its packs open): that entry fails, with a
// report that says so, and nothing else is lost.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/php_server.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_site.h"

namespace {

using ::testing::HasSubstr;

class UpdateCliInUse : public ::testing::Test {
 protected:
  UpdateCliInUse() {
    site_.Add({.path = "game.exe", .content = "game, second release"});
    site_.Add({.path = "maps\\a.pak", .content = "the first map"});
    site_.Add({.path = "readme.txt", .content = "welcome"});
    site_.Publish();
    player_.Write("game.exe", "game, first release");
  }

  ProgramResult Update(const std::string& baseAddress) const {
    return RunProgram({BuiltProgram("update-cli"), "--dir", player_.path().string(), baseAddress});
  }

  TestSite site_;
  TempFolder player_;
};

TEST_F(UpdateCliInUse, AFileHeldOpenFailsItsEntryAloneAndTheNextRunReplacesIt) {
  PhpServer server(site_.root());
  // As a running program holds its executable: read, no sharing of writes or
  // deletion. The update runs in a process of its own.
  HANDLE held = CreateFileW((player_.path() / "game.exe").c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  const ProgramResult blocked = Update(server.BaseAddress());
  CloseHandle(held);

  EXPECT_EQ(blocked.exitCode, 2) << blocked.out << blocked.err;
  EXPECT_THAT(blocked.err, HasSubstr("FILE IN USE!"));
  EXPECT_THAT(blocked.err, HasSubstr("game.exe: it is in use by another program"));
  EXPECT_EQ(ReadFileBytes(player_.path() / "game.exe"), "game, first release");
  EXPECT_FALSE(std::filesystem::exists(player_.path() / "game.exe.part"));
  EXPECT_EQ(ReadFileBytes(player_.path() / "maps" / "a.pak"), "the first map");
  EXPECT_EQ(ReadFileBytes(player_.path() / "readme.txt"), "welcome");

  const ProgramResult next = Update(server.BaseAddress());

  EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
  EXPECT_EQ(ReadFileBytes(player_.path() / "game.exe"), "game, second release");
}

}  // namespace
