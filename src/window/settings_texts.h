#pragma once

#include <optional>
#include <string>
#include <string_view>

// The six texts of the settings resource, in the order they are stored. The
// two switches stay texts here; the launcher turns them into flags.
struct SettingsTexts {
  std::u16string spareText;
  std::u16string baseAddress;
  std::u16string shortcutName;
  std::u16string iconSwitch;   // "0": make the desktop shortcut on every start
  std::u16string spareSwitch;  // "0": spareFlag false
  std::u16string gamePath;
};

// Reads one counted text at the cursor (a 16-bit little-endian count c, then
// c UTF-16LE code units) and moves the cursor past it. Nothing when the
// cursor's data ends before the count or before the text: the cursor is then
// left where it was.
std::optional<std::u16string> ReadSettingsText(std::string_view& cursor);

// The six texts of a scrambled settings resource. Nothing when the data ends
// before the sixth text is complete. Bytes after the sixth text are ignored.
std::optional<SettingsTexts> ParseSettingsResource(std::string_view scrambled);

// The scrambled resource bytes holding the six texts. Raises
// platform::Exception when a text is longer than a count can say (65535
// code units).
std::string ComposeSettingsResource(const SettingsTexts& texts);
