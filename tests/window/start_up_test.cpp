// Start-up failures: missing settings, a font the catalogue names but the
// resources lack, a damaged image pack in the real launcher.
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/resources.h"
#include "support/message_recorder.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "window/catalogue_fonts.h"
#include "window/configured_launcher.h"
#include "window/launcher_forms.h"

namespace {

TEST(LauncherStartUp, WithoutSettingsItSaysSoAndEndsWithExitCodeOne) {
  MessageRecorder messages;
  platform::ResourceArchive resources = platform::ResourceArchive::Own();
  // The test program's own resources must hold no settings, or the start would not reach the
  // message checked below.
  ASSERT_FALSE(resources.Find(platform::ResourceType::RcData, kSettingsResourceId));
  LauncherForms forms(resources);
  forms.StartBackground();
  EXPECT_EQ(messages.Lines(), std::vector<std::string>{"Error: No settings. Please use tollbrook"});
  EXPECT_EQ(forms.exitCodes, std::vector<int>{1});
  EXPECT_TRUE(forms.background().Layer().Empty());
}

// Points HOME and the XDG folders at a folder of the test's while it lives.
class UserFolders {
 public:
  // Saves the variables that are set, then clears all three, so that XDG lookups fall back to the
  // new HOME.
  UserFolders() {
    std::filesystem::create_directories(home_ / "Desktop");
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      // The value is copied into a string before unsetenv, which may invalidate the pointer.
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      unsetenv(name);
    }
    setenv("HOME", home_.path().c_str(), 1);
  }
  ~UserFolders() {
    // A HOME that was unset before has no saved entry, so it is cleared first and stays unset
    // unless the loop restores it.
    unsetenv("HOME");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  std::filesystem::path Desktop() const { return home_ / "Desktop"; }

 private:
  TempFolder home_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(LauncherStartUp, TheDesktopEntryIsWrittenOnEveryStartOnlyWhenTheSwitchIsZero) {
  MessageRecorder messages;
  // The switch is compared as text, not as a number: "00" and an empty text write nothing, just as
  // "1" does.
  struct Case {
    std::u16string iconSwitch;
    bool written;
  } cases[] = {{u"0", true}, {u"1", false}, {u"", false}, {u"00", false}};
  for (const Case& c : cases) {
    // A fresh home for each case keeps the entry written for "0" from being found by the later
    // ones. It is declared before the forms and so outlives them.
    UserFolders folders;
    LauncherForms forms(SettingsTexts{.baseAddress = u"http://127.0.0.1:9/",
                                      .shortcutName = u"Tarnwick",
                                      .iconSwitch = c.iconSwitch,
                                      .gamePath = u"game"});
    forms.StartBackground();
    const std::filesystem::path entry = folders.Desktop() / "Tarnwick.desktop";
    // The switch's length labels a failure: 1 for "0" and "1", 0 for the empty text, 2 for "00".
    EXPECT_EQ(std::filesystem::exists(entry), c.written) << c.iconSwitch.size();
    if (std::filesystem::exists(entry)) {
      const std::string text = ReadFileBytes(entry);
      EXPECT_NE(text.find("Name=Tarnwick\n"), std::string::npos) << text;
      EXPECT_NE(text.find("Comment=Play Tarnwick\n"), std::string::npos) << text;
      EXPECT_NE(text.find("Path=" + forms.clientRoot().string()), std::string::npos) << text;
    }
  }
}

TEST(LauncherStartUpDeathTest, AFontTheCatalogueNamesButTheResourcesLackEndsTheProcess) {
  // This style runs the test program anew for the child process instead of continuing from a bare
  // fork, which is unreliable once threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  platform::ResourceArchive resources;
  // The archive holds this string alone, so the font lookup must fail; the callback accepts
  // everything and cannot be the cause.
  resources.Put(platform::StringResource(0, u"NoSuchFont|Face"));
  EXPECT_EXIT(RegisterCatalogueFonts(resources, [](std::string_view) { return true; }),
              testing::ExitedWithCode(1), "FindResource: Failure");
}

TEST(LauncherStartUp, OneChangedByteInTheImagePackEndsTheLauncherWithExitCodeOne) {
  TempFolder folder;
  const std::filesystem::path launcher = ConfiguredLauncher(folder);
  const platform::ResourceArchive archive = platform::ResourceArchive::ReadFrom(launcher);
  const auto pack = archive.Find(platform::ResourceType::RcData, 1u);
  ASSERT_TRUE(pack);
  // Tries the first, middle and last byte. Each round copies the undamaged pack again, so exactly
  // one byte differs.
  for (const std::size_t at : {std::size_t{0}, pack->size() / 2, pack->size() - 1}) {
    std::string damaged(*pack);
    // Flipping the lowest bit changes any byte, for example 0x41 to 0x40, where a fixed value
    // might equal the one already there.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
    ASSERT_EQ(platform::ReplaceResource(launcher, {platform::ResourceType::RcData, 1u, damaged}),
              0);
    const ProgramResult result = RunProgram({launcher.string()}, folder.path());
    EXPECT_EQ(result.exitCode, 1) << "byte " << at << "\n" << result.err;
  }
}

}  // namespace
