#pragma once

#include <string>
#include <vector>

// UTF-8 text as Windows' UTF-16.
std::wstring Wide(const std::string& text);

// The command line that the C runtime's parser splits into `argv` again:
// arguments quoted where needed, the backslashes before a quote doubled.
std::wstring CommandLine(const std::vector<std::string>& argv);
