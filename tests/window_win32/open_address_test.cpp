/*
 * Checks which addresses IsWebAddress accepts, then hands OpenAddress a path it must refuse and
 * reads the resulting error box from a MessageRecorder.
 */
#include "window/win32/open_address.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "support/message_recorder.h"
#include "support/temp_folder.h"

namespace {

TEST(OpenAddress, OnlyWebAddressesAreOpened) {
  // The scheme counts in any letter case but must stand at the very start with "://" in full: a
  // leading space, "http:" alone or "https:/" is enough to fail.
  const struct {
    const char16_t* address;
    bool web;
  } cases[] = {
      {u"http://tarnwick.example/news", true},
      {u"https://tarnwick.example/", true},
      {u"HTTPS://tarnwick.example/", true},
      {u"hTtP://tarnwick.example/", true},
      {u"C:\\Windows\\system32\\cmd.exe", false},
      {u"cmd.exe", false},
      {u"file:///C:/Windows/system32/cmd.exe", false},
      {u"\\\\server\\share\\setup.exe", false},
      {u"javascript:alert(1)", false},
      {u"mailto:team@tarnwick.example", false},
      {u" http://tarnwick.example/", false},
      {u"http:tarnwick.example", false},
      {u"https:/tarnwick.example", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWebAddress(c.address), c.web) << platform::Utf16ToUtf8(c.address);
  }
}

TEST(OpenAddress, AProgramPathIsRefusedWithABoxThatNamesIt) {
  TempFolder folder;
  const std::filesystem::path program = folder.Write("run.bat", "exit 0\r\n");
  // The box is searched for this exact text, so the separators are made backslashes first.
  const std::u16string address = std::filesystem::path(program).make_preferred().u16string();
  MessageRecorder messages;

  OpenAddress(address);

  // An assertion that ends the test here, since front() on an empty list is undefined.
  ASSERT_EQ(messages.Messages().size(), 1u);
  const MessageRecorder::Message shown = messages.Messages().front();
  EXPECT_EQ(shown.icon, platform::MessageIcon::Error);
  EXPECT_EQ(shown.caption, "Error");
  EXPECT_NE(shown.text.find(platform::Utf16ToUtf8(address)), std::string::npos) << shown.text;
}

}  // namespace
