/*
 * Turns link text into addresses and back through one table that pairs each name with a struct
 * member, so parsing and composing agree on the names. Reading finds the resource and passes its
 * text to the parser, which settles a missing account address last.
 */
#include "window/settings_links.h"

#include <array>
#include <utility>

#include "platform/code_page.h"
#include "platform/exception.h"

namespace {

using Field = std::u16string LinkAddresses::*;

constexpr std::array<std::pair<std::string_view, Field>, 6> kFields = {{
    {"website", &LinkAddresses::website},
    {"account", &LinkAddresses::account},
    {"discord", &LinkAddresses::discord},
    {"youtube", &LinkAddresses::youtube},
    {"instagram", &LinkAddresses::instagram},
    {"facebook", &LinkAddresses::facebook},
}};

// Names match exactly, case and blanks included; a null member pointer means unknown.
Field FieldNamed(std::string_view name) {
  for (const auto& [fieldName, field] : kFields) {
    if (fieldName == name) return field;
  }
  return nullptr;
}

}  // namespace

std::u16string DefaultAccountAddress(std::u16string_view website) {
  return std::u16string(website) + u"?page=register";
}

LinkAddresses ParseLinkAddresses(std::string_view text) {
  LinkAddresses links;
  bool accountGiven = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line feed takes all that is left, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    // Only the first '=' splits, so "account=a?page=register" keeps "a?page=register" whole as the
    // address.
    const std::size_t equals = line.find('=');
    const Field field =
        equals == std::string_view::npos ? nullptr : FieldNamed(line.substr(0, equals));
    if (field == nullptr) throw platform::Exception("Invalid link line: " + std::string(line));
    // A repeated name overwrites the earlier address.
    links.*field = platform::Utf8ToUtf16(line.substr(equals + 1));
    // Remembers that the line was there, so an account deliberately left empty is not replaced by
    // the default.
    accountGiven = accountGiven || field == &LinkAddresses::account;
  }
  // Waits until the whole text is read, since the website line may come after the others.
  if (!accountGiven) links.account = DefaultAccountAddress(links.website);
  return links;
}

std::string ComposeLinkAddresses(const LinkAddresses& links) {
  std::string text;
  for (const auto& [name, field] : kFields) {
    const std::string address = platform::Utf16ToUtf8(links.*field);
    // A break inside an address would be read back as the end of its line.
    if (address.find_first_of("\r\n") != std::string::npos) {
      throw platform::Exception("A link address holds a line break: " + std::string(name));
    }
    text += std::string(name) + "=" + address + "\n";
  }
  return text;
}

std::optional<LinkAddresses> ReadLinkAddresses(const platform::ResourceArchive& archive) {
  const std::optional<std::string_view> text =
      archive.Find(platform::ResourceType::RcData, std::u16string(kLinksResourceName));
  if (!text) return std::nullopt;
  return ParseLinkAddresses(*text);
}
