/*
 * Builds the command line that CreateProcessW takes from a list of UTF-8 arguments. Each argument
 * is widened to UTF-16 first and quoted after that.
 */
#include "support/windows/command_line.h"

#include <windows.h>

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

namespace {

void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  // An empty argument goes on to the quoting below, since without its quotes it would vanish from
  // the line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character is known. One backslash before a quote
    // becomes 1 * 2 + 1 = 3, but before a letter it stays one.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // The closing quote comes next, so an argument's trailing backslashes are doubled to keep them
  // from escaping it.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

std::wstring CommandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& argument : argv) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Wide(argument));
  }
  return line;
}
