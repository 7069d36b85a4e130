/*
 * Builds the text of a .desktop file, one key to a line. The entry's values pass through
 * EscapeDesktopValue, so that a line break in them cannot start a new key; the program goes
 * through QuoteExecArgument before that.
 */
#include "platform/desktop_entry.h"

namespace platform {

std::string EscapeDesktopValue(std::string_view value) {
  std::string escaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      // Readers drop the blanks after "=", so a value's own leading space
      // must be written as an escape.
      case ' ':
        escaped += i == 0 ? "\\s" : " ";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string QuoteExecArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    // A single "%" would start a field code in Exec, so "50%" is written "50%%".
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

std::string DesktopEntryText(const DesktopEntry& entry) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + EscapeDesktopValue(entry.name) + "\n";
  text += "Comment=" + EscapeDesktopValue(entry.comment) + "\n";
  // Quoting comes first, as a reader undoes the escapes before the quotes: "$" becomes "\$", then
  // "\\$".
  text += "Exec=" + EscapeDesktopValue(QuoteExecArgument(entry.program)) + "\n";
  text += "Path=" + EscapeDesktopValue(entry.workingFolder) + "\n";
  if (!entry.icon.empty()) text += "Icon=" + EscapeDesktopValue(entry.icon) + "\n";
  text += "Terminal=false\n";
  return text;
}

}  // namespace platform
