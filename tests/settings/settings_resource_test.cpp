/*
 * Checks the binary form of the settings resource: six texts in a fixed order, each a two-byte
 * little-endian count followed by that many UTF-16 units, with the whole XORed against a repeating
 * table. Tests compose or hand-build the plain bytes, scramble them, put them into an in-memory
 * archive and construct Settings from it. Damaged data must end the same way as a missing
 * resource, with one message and one exception, which ExpectNoSettings checks in one place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exception.h"
#include "support/message_recorder.h"
#include "window/settings_resource.h"
#include "window/settings_scramble.h"
#include "window/settings_texts.h"

namespace {

using platform::ResourceArchive;
using platform::ResourceType;

ResourceArchive ArchiveWith(std::string settingsBytes) {
  return ResourceArchive({{ResourceType::RcData, kSettingsResourceId, std::move(settingsBytes)}});
}

// Takes its argument by value because ScrambleSettings changes the string in place. Scrambling is
// an XOR, so calling this a second time gives the plain bytes back.
std::string Scrambled(std::string plain) {
  ScrambleSettings(plain);
  return plain;
}

TEST(SettingsScramble, XorsEveryByteWithTheTableRepeatingEvery512Bytes) {
  std::string plain;
  // 1100 bytes go through the 512-byte table twice and 76 bytes into a third pass, so both wrap
  // points are covered.
  for (int i = 0; i < 1100; ++i) plain += static_cast<char>(i * 7);

  const std::string stored = Scrambled(plain);

  ASSERT_EQ(stored.size(), plain.size());
  // Both sides of each wrap: byte 511 uses the last table entry, 512 the first again, and 1099
  // uses entry 75.
  for (std::size_t i : {0u, 1u, 511u, 512u, 513u, 1024u, 1099u}) {
    EXPECT_EQ(static_cast<std::uint8_t>(stored[i]),
              static_cast<std::uint8_t>(plain[i]) ^ kSettingsTable[i % 512])
        << "byte " << i;
  }
  EXPECT_NE(stored, plain);
  EXPECT_EQ(Scrambled(stored), plain);
}

// Written by an earlier build: a changed table would make every shipped
// launcher unreadable for tollbrook and the other way round.
TEST(SettingsResource, ReadsAResourceWrittenWithTheShippedTable) {
  // The length is passed explicitly because the bytes are binary data. It adds up as six counts of
  // 2 bytes plus 31 units of 2 bytes (0 + 9 + 8 + 1 + 1 + 12), which makes 74.
  const std::string stored(
      "\x15\x7E\x0E\x4D\x3C\x34\x60\x42\xB5\x35\xE6\x50\x88\x77\x2A\xC1"
      "\xE6\x59\xCC\xB0\x6A\xC9\xC5\x8F\xFA\x21\x30\x06\xCD\xE9\xE7\x15"
      "\xA1\xF2\x6A\xEF\xD5\xDB\xA2\x2D\xCB\x7D\x23\x77\x43\xF6\xA1\x78"
      "\x86\x2A\xFF\x2B\xB9\x5B\x7B\xBB\x63\x3E\x3E\x9C\x2E\x04\xBF\xF8"
      "\x28\xD0\xA5\xCA\x77\x6F\xCF\x38\xDC\x8B",
      74);

  const Settings settings(kSettingsResourceId, 0.0, ArchiveWith(stored));

  EXPECT_EQ(settings.spareText, u"");
  EXPECT_EQ(settings.baseAddress, u"http://a/");
  EXPECT_EQ(settings.shortcutName, u"Tarnwick");
  EXPECT_FALSE(settings.skipDesktopIcon);
  EXPECT_TRUE(settings.spareFlag);
  EXPECT_EQ(settings.gamePath, u"bin\\game.exe");
  // Composing the same texts must give the same bytes, so the writer is held to the stored form as
  // well as the reader.
  EXPECT_EQ(ComposeSettingsResource({u"", u"http://a/", u"Tarnwick", u"0", u"1", u"bin\\game.exe"}),
            stored);
}

TEST(SettingsResource, TextsLongerThanOneTableRoundThroughTheResource) {
  const SettingsTexts texts{
      std::u16string(300, u'A'), u"https://ünïcode.example/", u"تحميل", u"0", u"0",
      u"sub\\game.exe"};
  const std::string stored = ComposeSettingsResource(texts);
  ASSERT_GT(stored.size(), 600u);

  const Settings settings(kSettingsResourceId, 2.5, ArchiveWith(stored));

  EXPECT_EQ(settings.spareText, texts.spareText);
  EXPECT_EQ(settings.baseAddress, texts.baseAddress);
  EXPECT_EQ(settings.shortcutName, texts.shortcutName);
  EXPECT_EQ(settings.gamePath, texts.gamePath);
  EXPECT_EQ(settings.storedTimestamp, 2.5);
  // The count has 16 bits and ends at 65535; a text of 65536 units would wrap to a count of 0, so
  // it is refused.
  EXPECT_THROW(ComposeSettingsResource({.gamePath = std::u16string(65536, u'x')}),
               platform::Exception);
}

// The comparison is with the whole text: an empty text, a doubled zero and a leading space all
// leave the switch on.
TEST(SettingsResource, OnlyTheExactTextZeroTurnsASwitchOff) {
  const struct {
    std::u16string text;
    bool on;
  } cases[] = {{u"0", false}, {u"", true}, {u"00", true}, {u" 0", true}, {u"1", true}};
  for (const auto& c : cases) {
    const Settings settings(
        kSettingsResourceId, 0.0,
        ArchiveWith(ComposeSettingsResource({.iconSwitch = c.text, .spareSwitch = c.text})));
    EXPECT_EQ(settings.skipDesktopIcon, c.on) << "\"" << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(settings.spareFlag, c.on);
  }
}

TEST(SettingsResource, SixEmptyTextsInTwelveBytesGiveEmptyTextsAndBothFlagsOn) {
  // Twelve zero bytes are six counts of 0, the smallest complete resource. The empty switch texts
  // are not "0", so both flags come out true.
  const Settings settings(kSettingsResourceId, 0.0, ArchiveWith(Scrambled(std::string(12, '\0'))));

  EXPECT_EQ(settings.spareText, u"");
  EXPECT_EQ(settings.baseAddress, u"");
  EXPECT_EQ(settings.shortcutName, u"");
  EXPECT_EQ(settings.gamePath, u"");
  EXPECT_TRUE(settings.skipDesktopIcon);
  EXPECT_TRUE(settings.spareFlag);
}

// Passes only if constructing Settings shows exactly one message and then throws. The recorder is
// made first so that it sees a message shown from inside the constructor.
void ExpectNoSettings(const ResourceArchive& archive) {
  MessageRecorder messages;
  try {
    Settings settings(kSettingsResourceId, 0.0, archive);
    // Reached only when the constructor did not throw, which would otherwise let the test pass
    // unnoticed.
    ADD_FAILURE() << "read settings from a damaged or missing resource";
  } catch (const platform::Exception& error) {
    EXPECT_STREQ(error.what(), "No resource!");
  }
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Lines()[0], "Error: No settings. Please use tollbrook");
  EXPECT_EQ(messages.Messages()[0].icon, platform::MessageIcon::Error);
}

TEST(SettingsResource, MissingResourceShowsNoSettingsAndRaises) {
  ExpectNoSettings(ResourceArchive());
  // Another id than the settings' own does not count.
  ExpectNoSettings(
      ResourceArchive({{ResourceType::RcData, 64833u, Scrambled(std::string(12, '\0'))}}));
}

TEST(SettingsResource, DataEndingInsideATextIsTreatedAsMissing) {
  // Each entry is the plain form and is scrambled just before use, so the counts named beside them
  // are what the reader sees after unscrambling.
  const std::vector<std::string> damaged = {
      "",
      std::string("\x05\x00"
                  "a\0b\0",
                  6),                                      // count 5, two units
      std::string(10, '\0'),                               // five texts only
      std::string(11, '\0'),                               // the sixth count cut in half
      std::string(10, '\0') + std::string("\x01\x00", 2),  // sixth text missing its unit
      std::string("\xFF\xFF", 2) + std::string(10, '\0'),  // count 65535 at the start
  };
  for (const std::string& plain : damaged) {
    SCOPED_TRACE(plain.size());
    ExpectNoSettings(ArchiveWith(Scrambled(plain)));
  }
}

TEST(SettingsText, ReadMovesTheCursorPastOneCountedText) {
  const std::string bytes(
      "\x02\x00"
      "h\0i\0"
      "\x00\x00"
      "rest",
      12);
  std::string_view cursor = bytes;

  EXPECT_EQ(ReadSettingsText(cursor), u"hi");
  EXPECT_EQ(ReadSettingsText(cursor), u"");
  EXPECT_EQ(cursor, std::string_view("rest"));
  EXPECT_EQ(ReadSettingsText(cursor), std::nullopt);  // count 0x6572 runs past the end
  // A failed read leaves the cursor where it was, so the remaining bytes are still there for the
  // caller.
  EXPECT_EQ(cursor, std::string_view("rest"));
}

}  // namespace
