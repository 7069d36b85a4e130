// Start-up failures: missing settings, a font the catalogue names but the
// resources lack, a damaged image pack in the real launcher.
#include <gtest/gtest.h>

#include "platform/resources.h"
#include "support/message_recorder.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "window/catalogue_fonts.h"
#include "window/launcher_forms.h"

namespace {

TEST(LauncherStartUp, WithoutSettingsItSaysSoAndEndsWithExitCodeOne) {
  MessageRecorder messages;
  platform::ResourceArchive resources = platform::ResourceArchive::Own();
  ASSERT_FALSE(resources.Find(platform::ResourceType::RcData, kSettingsResourceId));
  LauncherForms forms(resources);
  forms.StartBackground();
  EXPECT_EQ(messages.Lines(),
            std::vector<std::string>{"Error: No settings. Please use Tollbrook.exe"});
  EXPECT_EQ(forms.exitCodes, std::vector<int>{1});
  EXPECT_TRUE(forms.background().Layer().isNull());
}

TEST(LauncherStartUpDeathTest, AFontTheCatalogueNamesButTheResourcesLackEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  platform::ResourceArchive resources;
  resources.Put(platform::StringResource(0, u"NoSuchFont|Face"));
  EXPECT_EXIT(RegisterCatalogueFonts(resources), testing::ExitedWithCode(1),
              "FindResource: Failure");
}

// The launcher as built, configured for an unreachable server, in a folder of
// its own.
std::filesystem::path ConfiguredLauncher(const TempFolder& folder) {
  const std::filesystem::path launcher = folder / "launcher";
  std::filesystem::copy_file(BuiltProgram("launcher"), launcher);
  SettingsTexts settings{.baseAddress = u"http://127.0.0.1:9/", .iconSwitch = u"1"};
  EXPECT_EQ(
      platform::ReplaceResource(launcher, {platform::ResourceType::RcData, kSettingsResourceId,
                                           ComposeSettingsResource(settings)}),
      0);
  return launcher;
}

TEST(LauncherStartUp, OneChangedByteInTheImagePackEndsTheLauncherWithExitCodeOne) {
  TempFolder folder;
  const std::filesystem::path launcher = ConfiguredLauncher(folder);
  const platform::ResourceArchive archive = platform::ResourceArchive::ReadFrom(launcher);
  const auto pack = archive.Find(platform::ResourceType::RcData, 1u);
  ASSERT_TRUE(pack);
  for (const std::size_t at : {std::size_t{0}, pack->size() / 2, pack->size() - 1}) {
    std::string damaged(*pack);
    damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
    ASSERT_EQ(platform::ReplaceResource(launcher, {platform::ResourceType::RcData, 1u, damaged}),
              0);
    const ProgramResult result = RunProgram({launcher.string()}, folder.path());
    EXPECT_EQ(result.exitCode, 1) << "byte " << at << "\n" << result.err;
  }
}

}  // namespace
