// An operator's launcher.exe: configured with tollbrook, then signed with
// Authenticode. Signed, it still finds the settings written before the
// signature and updates its folder from the server they name.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/resources.h"
#include "support/code_signing.h"
#include "support/run_program.h"
#include "support/started_program.h"
#include "support/temp_folder.h"
#include "window_win32/published_site.h"
#include "window_win32/pumped_messages.h"

namespace {

TEST(Win32SignedLauncher, AConfiguredSignedLauncherStartsWithItsSettings) {
  PublishedSite site;
  TempFolder work;
  const std::filesystem::path configured = work / "launcher.exe";
  std::filesystem::copy_file(BuiltProgram("launcher"), configured);
  const ProgramResult set =
      RunProgram({BuiltProgram("tollbrook"), "set", configured.string(), "--base-address",
                  site.BaseAddress(), "--game-path", "start.exe", "--icon-switch", "1"});
  ASSERT_EQ(set.exitCode, 0) << set.out << set.err;
  const CodeSigner signer(work.path());
  const TempFolder client;
  const std::filesystem::path launcher = client / "launcher.exe";
  const ProgramResult signing = signer.Sign(configured, launcher);
  ASSERT_EQ(signing.exitCode, 0) << signing.out << signing.err;
  const ProgramResult verified = signer.Verify(launcher);
  ASSERT_EQ(verified.exitCode, 0) << verified.out << verified.err;
  ASSERT_TRUE(platform::CarriesSignature(launcher));

  StartedProgram run({launcher.string()}, work / "launcher.out", work / "launcher.err");

  // What only a launcher with those settings does: the release of that
  // server in its folder, and the update's timestamp beside the game.
  EXPECT_TRUE(PumpUntil([&] {
    return std::filesystem::exists(client / "data.dat") &&
           std::filesystem::exists(client / "readme.txt") &&
           ReadFileBytes(client / "readme.txt") == PublishedSite::kReadme;
  })) << ReadFileBytes(work / "launcher.err");
}

}  // namespace
