#pragma once

#include <string_view>
#include <vector>

#include "platform/resources.h"

namespace platform {

// The string table's editable source, UTF-8, one entry per line:
//
//   <string id> "<text>"
//
// Ids are decimal, 0 to 65535, each at most once. Inside the quotes \n
// stands for a line feed, \t for a tab, \" for a quote and \\ for a
// backslash. Blank lines and lines starting with '#' are skipped. An empty
// text is not stored: an absent string id reads as an empty text anyway.
//
// Returns one String resource per non-empty text. Raises Exception
// "line <n>: <problem>" on a line it cannot read.
std::vector<Resource> ParseStringCatalogue(std::string_view source);

}  // namespace platform
