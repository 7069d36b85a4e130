#pragma once

#include <string>
#include <string_view>

// Text for a terminal: control characters (C0, DEL and C1, as names from a
// server's manifest may hold them) become "\xNN", so that nothing a server
// sends can move the cursor, change colours or retitle the terminal. Line
// feeds stay when keepLineFeeds is set. The result is UTF-8.
std::string ConsoleText(std::u16string_view text, bool keepLineFeeds);
