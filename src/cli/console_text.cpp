/*
 * Escapes control characters while the text is still UTF-16, where each is a single unit, and
 * converts to UTF-8 last.
 */
#include "cli/console_text.h"

#include <cstdio>

#include "platform/code_page.h"

std::string ConsoleText(std::u16string_view text, bool keepLineFeeds) {
  std::u16string safe;
  safe.reserve(text.size());
  for (const char16_t c : text) {
    const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f);
    if (!control || (keepLineFeeds && c == u'\n')) {
      safe += c;
      continue;
    }
    // Escaped units are at most 0x9f, so two hex digits always suffice: 0x1b becomes "\x1b", four
    // characters and the terminator.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
    for (const char* p = escaped; *p != '\0'; ++p) safe += static_cast<char16_t>(*p);
  }
  return platform::Utf16ToUtf8(safe);
}
