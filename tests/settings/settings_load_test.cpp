/*
 * Checks how settings are loaded from two sources: the six texts come from a resource in the
 * launcher's archive, and the timestamp from a data.dat file in the folder of the game path. Each
 * loading test builds an archive in memory and a temporary launcher folder, calls LoadSettings on
 * a Settings of its own, and looks at the result, the fields and the messages shown. The last test
 * relies on the process-wide settings not having been loaded by any other test in the same
 * process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/message_recorder.h"
#include "support/temp_folder.h"
#include "window/settings_load.h"
#include "window/settings_texts.h"

namespace {

using platform::ResourceArchive;
using platform::ResourceType;

ResourceArchive ArchiveFor(const std::u16string& gamePath) {
  // Positional, so the order matters: the two "0" texts are the icon and the spare switch, and
  // both read back as false.
  const SettingsTexts texts{u"spare", u"http://a/", u"Tarnwick", u"0", u"0", gamePath};
  return ResourceArchive(
      {{ResourceType::RcData, kSettingsResourceId, ComposeSettingsResource(texts)}});
}

// Pads with zero bytes to the size of a double and copies the bit pattern, so the expected value
// follows the host's byte order just as a raw read of the file does.
double FromBytes(std::string bytes) {
  bytes.resize(8, '\0');
  double value = 0;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

TEST(LoadSettings, FillsEveryFieldAndReadsDataDatBesideTheGame) {
  const struct {
    std::u16string gamePath;
    std::string dataDat;  // relative to the launcher's folder
  } cases[] = {
      {u"game.exe", "data.dat"},
      {u"sub\\game.exe", "sub/data.dat"},
      {u"sub/deeper\\game", "sub/deeper/data.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataDat);
    TempFolder launcher;
    // Decoys: only the folder of the game path counts.
    launcher.Write("elsewhere/data.dat", std::string(8, '\x11'));
    // For "game.exe" the launcher's folder is itself the right place, so a decoy there would stand
    // in the way of the real file.
    if (c.dataDat != "data.dat") launcher.Write("data.dat", std::string(8, '\x22'));
    launcher.Write(c.dataDat, "\x01\x02\x03");  // 3 bytes: the high five are zero
    Settings settings;

    ASSERT_TRUE(LoadSettings(settings, ArchiveFor(c.gamePath), launcher.path()));

    EXPECT_EQ(settings.spareText, u"spare");
    EXPECT_EQ(settings.baseAddress, u"http://a/");
    EXPECT_EQ(settings.shortcutName, u"Tarnwick");
    EXPECT_EQ(settings.gamePath, c.gamePath);
    EXPECT_FALSE(settings.skipDesktopIcon);
    EXPECT_FALSE(settings.spareFlag);
    EXPECT_EQ(settings.storedTimestamp, FromBytes("\x01\x02\x03"));
  }
}

TEST(LoadSettings, NoDataDatLeavesTheTimestampZero) {
  TempFolder launcher;
  Settings settings;
  // A value other than zero shows that loading resets the timestamp and does not merely leave it
  // alone.
  settings.storedTimestamp = 7.0;

  ASSERT_TRUE(LoadSettings(settings, ArchiveFor(u"game"), launcher.path()));

  EXPECT_EQ(settings.storedTimestamp, 0.0);
}

TEST(LoadSettings, DataDatThatCannotBeReadFailsWithoutAMessage) {
  TempFolder launcher;
  std::filesystem::create_directories(launcher / "data.dat");  // exists, reads as nothing
  MessageRecorder messages;
  Settings settings;

  // The archive is good here, so the failure can come only from data.dat. An absent file is
  // accepted, one that exists but cannot be read is not.
  EXPECT_FALSE(LoadSettings(settings, ArchiveFor(u"game"), launcher.path()));

  EXPECT_TRUE(messages.Messages().empty());
}

TEST(LoadSettings, MissingSettingsFailAfterTheMessage) {
  TempFolder launcher;
  // The recorder has to exist before the load, or the message would not be kept for the check
  // below.
  MessageRecorder messages;
  Settings settings;

  EXPECT_FALSE(LoadSettings(settings, ResourceArchive(), launcher.path()));

  ASSERT_EQ(messages.Lines().size(), 1u);
  EXPECT_EQ(messages.Lines()[0], "Error: No settings. Please use tollbrook");
}

TEST(LoadSettings, TheProcessWideSettingsStartEmpty) {
  const Settings& settings = ProcessSettings();
  // Two calls must give the same object, not equal copies.
  EXPECT_EQ(&settings, &ProcessSettings());
  EXPECT_TRUE(settings.baseAddress.empty());
  EXPECT_FALSE(settings.skipDesktopIcon);
  EXPECT_EQ(settings.storedTimestamp, 0.0);
}

}  // namespace
