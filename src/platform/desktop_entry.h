#pragma once

#include <string>
#include <string_view>

namespace platform {

// What a freedesktop desktop entry that starts a program holds.
struct DesktopEntry {
  std::string name;  // UTF-8, as every value below
  std::string comment;
  std::string program;  // the file to start, without arguments
  std::string workingFolder;
  std::string icon;  // absolute path of the icon file; empty: no Icon key
};

// The text of the .desktop file. Values are escaped so that any text,
// line breaks included, stays one value: the program is quoted as one Exec
// argument and '%' doubled there.
std::string DesktopEntryText(const DesktopEntry& entry);

// One string value as the desktop-entry format writes it: backslash, line
// feed, carriage return and tab as \\ \n \r \t, a leading space as \s.
std::string EscapeDesktopValue(std::string_view value);

// A program path as one quoted argument of the Exec key, before the value is
// escaped: "..." with '"', '`', '$' and '\' preceded by a backslash, and '%'
// written "%%".
std::string QuoteExecArgument(std::string_view argument);

}  // namespace platform
