#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A Windows program receives its arguments as one command line, which the
// Microsoft C runtime (and CommandLineToArgvW) splits again. These compose a
// command line that splits back into exactly the given arguments. Pure text,
// the same on every system; the bytes are UTF-8 and only ASCII characters
// are special.

// One argument (not the program name): as it stands when it holds no blank,
// tab, line feed, vertical tab or double quotation mark and is not empty;
// otherwise in double quotation marks, where a quotation mark becomes \",
// the backslashes right before a quotation mark (the argument's own or the
// closing one) are doubled, and every other backslash stays single.
std::string QuoteCommandLineArgument(std::string_view argument);

// The whole command line: the program name (argv[0]) in double quotation
// marks as it stands, as the runtime reads it without any escape, then each
// further argument quoted as above, one blank between them. Nothing when
// argv is empty or the program name holds a double quotation mark, which no
// command line can carry (nor any Windows file name).
std::optional<std::string> ComposeCommandLine(const std::vector<std::string>& argv);

}  // namespace platform
