#pragma once

#include <string_view>

// Messages for the operator go through the process's one report path, which
// for this console program writes "caption: text" to standard error.
void ReportWarning(std::string_view text);
void ReportError(std::string_view text);
