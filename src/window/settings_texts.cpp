/*
 * Converts between the scrambled resource bytes and the six settings texts. Reading unscrambles a
 * copy, then takes counted texts off a shrinking view; writing appends counted texts, then
 * scrambles the whole. Both directions list the six members in the same order, which is the stored
 * order, so a change to one list must be made to the other.
 */
#include "window/settings_texts.h"

#include <cstdint>
#include <limits>

#include "platform/code_page.h"
#include "platform/exception.h"
#include "window/settings_scramble.h"

namespace {

constexpr std::size_t kCountSize = 2;

std::uint16_t ReadUnit(std::string_view bytes, std::size_t offset) {
  // Low byte first: 0x34, 0x12 gives 0x1234. The unsigned casts keep a byte of 0x80 or above from
  // sign-extending into the other half.
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                    static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

void PutUnit(std::string& bytes, std::uint16_t unit) {
  bytes += static_cast<char>(unit & 0xFF);
  bytes += static_cast<char>(unit >> 8);
}

void PutText(std::string& bytes, const std::u16string& text) {
  if (text.size() > std::numeric_limits<std::uint16_t>::max()) {
    throw platform::Exception(
        "Text too long for the settings: " + platform::Utf16ToUtf8(text.substr(0, 40)) + "...");
  }
  PutUnit(bytes, static_cast<std::uint16_t>(text.size()));
  for (char16_t unit : text) PutUnit(bytes, unit);
}

}  // namespace

std::optional<std::u16string> ReadSettingsText(std::string_view& cursor) {
  if (cursor.size() < kCountSize) return std::nullopt;
  const std::size_t count = ReadUnit(cursor, 0);
  // The subtraction cannot wrap, as the size was checked above; a count of 3 needs 6 more bytes.
  if (cursor.size() - kCountSize < 2 * count) return std::nullopt;
  std::u16string text(count, u'\0');
  for (std::size_t i = 0; i < count; ++i) text[i] = ReadUnit(cursor, kCountSize + 2 * i);
  cursor.remove_prefix(kCountSize + 2 * count);
  return text;
}

std::optional<SettingsTexts> ParseSettingsResource(std::string_view scrambled) {
  std::string plain(scrambled);
  ScrambleSettings(plain);
  // The cursor only views plain, which must outlive the loop; the texts read are copies.
  std::string_view cursor = plain;
  SettingsTexts texts;
  for (std::u16string* text : {&texts.spareText, &texts.baseAddress, &texts.shortcutName,
                               &texts.iconSwitch, &texts.spareSwitch, &texts.gamePath}) {
    std::optional<std::u16string> read = ReadSettingsText(cursor);
    if (!read) return std::nullopt;
    *text = std::move(*read);
  }
  return texts;
}

std::string ComposeSettingsResource(const SettingsTexts& texts) {
  std::string bytes;
  for (const std::u16string* text : {&texts.spareText, &texts.baseAddress, &texts.shortcutName,
                                     &texts.iconSwitch, &texts.spareSwitch, &texts.gamePath}) {
    PutText(bytes, *text);
  }
  ScrambleSettings(bytes);
  return bytes;
}
