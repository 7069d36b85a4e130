#pragma once

#include <string>

// tollbrook's exit codes, as the other operator tools use them.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongCommandLine = 2;

// One line "tollbrook: text" on standard error.
void ReportError(const std::string& text);
void ReportWarning(const std::string& text);
