#include "platform/command_line_quoting.h"

namespace platform {

std::string QuoteCommandLineArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // 2n backslashes give n; the odd one makes the quotation mark literal.
      quoted.append(2 * backslashes + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Before the closing quotation mark every backslash is doubled.
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

std::optional<std::string> ComposeCommandLine(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().find('"') != std::string::npos) return std::nullopt;
  std::string line = "\"" + argv.front() + "\"";
  for (std::size_t i = 1; i < argv.size(); ++i) {
    line += ' ';
    line += QuoteCommandLineArgument(argv[i]);
  }
  return line;
}

}  // namespace platform
