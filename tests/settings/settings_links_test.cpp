/*
 * Checks the text form of the launcher's link addresses: one name=address line per page, parsed
 * into UTF-16 fields and composed back into lines. The shipped file, a round trip, the derived
 * account page and refused input are covered with plain text; the last test reads the same kind of
 * text out of a resource archive. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/exception.h"
#include "platform/resource_list.h"
#include "window/settings_links.h"

namespace {

TEST(LinkAddresses, TheShippedLinksNameAllSixPages) {
  const LinkAddresses links =
      ParseLinkAddresses(platform::ReadSourceFile(LAUNCHER_SOURCE_DIR "/resources/links.txt"));

  EXPECT_EQ(links.website, u"https://tarnwick.example/");
  EXPECT_EQ(links.account, u"https://tarnwick.example/?page=register");
  for (const std::u16string* address :
       {&links.discord, &links.youtube, &links.instagram, &links.facebook}) {
    EXPECT_TRUE(address->starts_with(u"https://")) << std::string(address->begin(), address->end());
  }
}

TEST(LinkAddresses, ComposedLinesParseBackToTheSameAddresses) {
  // The fields hold awkward cases on purpose: a letter outside ASCII, which must survive the way
  // from UTF-16 to bytes and back, and an empty address.
  const LinkAddresses links{u"https://a.example/",    u"https://a.example/account",
                            u"https://discord.gg/ä",  u"",
                            u"https://i.example/x=y", u"https://f.example/"};

  const std::string text = ComposeLinkAddresses(links);
  const LinkAddresses back = ParseLinkAddresses(text);

  EXPECT_EQ(text.substr(0, text.find('\n')), "website=https://a.example/");
  EXPECT_EQ(back.website, links.website);
  EXPECT_EQ(back.account, links.account);
  EXPECT_EQ(back.discord, links.discord);
  EXPECT_EQ(back.youtube, u"");
  EXPECT_EQ(back.instagram, links.instagram);  // an "=" inside an address stays
  EXPECT_EQ(back.facebook, links.facebook);
}

TEST(LinkAddresses, AccountDefaultsToTheWebsitesRegisterPage) {
  // The comment, the blank line and the CRLF endings must leave no trace: a "\r" kept at the end
  // would show up in both addresses below.
  const LinkAddresses links = ParseLinkAddresses("# comment\r\n\r\nwebsite=https://w.example/\r\n");

  EXPECT_EQ(links.website, u"https://w.example/");
  EXPECT_EQ(links.account, u"https://w.example/?page=register");
  // An account line that is present but empty counts as given, so nothing is derived from the
  // website.
  EXPECT_EQ(ParseLinkAddresses("website=w\naccount=\n").account, u"");
}

TEST(LinkAddresses, RefusesLinesItCannotUse) {
  // In order: no "=" at all, a name that is not one of the pages, and an empty name.
  for (const char* text : {"website https://w/\n", "forum=https://f/\n", "=https://x/\n"}) {
    EXPECT_THROW(ParseLinkAddresses(text), platform::Exception) << text;
  }
  // A line break inside an address would be parsed back as a second website line, so composing has
  // to refuse it.
  EXPECT_THROW(ComposeLinkAddresses({.discord = u"https://d/\nwebsite=evil"}), platform::Exception);
}

TEST(LinkAddresses, ReadFromTheLinksResourceWhateverTheCaseOfItsName) {
  const platform::ResourceArchive archive(
      {{platform::ResourceType::RcData, std::u16string(u"links"), "website=https://w/\n"}});

  ASSERT_TRUE(ReadLinkAddresses(archive).has_value());
  EXPECT_EQ(ReadLinkAddresses(archive)->website, u"https://w/");
  // No resource gives nullopt, which a caller can tell apart from a resource whose addresses are
  // empty.
  EXPECT_EQ(ReadLinkAddresses(platform::ResourceArchive()), std::nullopt);
}

}  // namespace
