#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources.h"

namespace platform {

// The list of what goes into the resource archive, UTF-8, one entry per line:
//
//   STRING <file>                  a string catalogue (see string_catalogue.h)
//   RCDATA <id-or-name> <file>     one raw resource holding the file's bytes
//
// File paths are relative to the list file and run to the end of the line.
// Blank lines and lines starting with '#' are skipped. A resource named twice
// is refused.
//
// Raises Exception "<list>:<line>: <problem>" on a line it cannot use or a
// file it cannot read.
ResourceArchive BuildArchiveFromList(const std::filesystem::path& listFile);

// One archive from several lists, each list's paths relative to its own file.
// A resource named in two lists is refused like one named twice in a list.
ResourceArchive BuildArchiveFromLists(const std::vector<std::filesystem::path>& listFiles);

// "64832" names the integer id 64832; any other text is a resource name.
// Raises Exception on an empty text.
ResourceName ParseResourceName(std::string_view text);

// Calls handle for every line of a list file that is neither blank nor a
// comment ('#'), trimmed, with the folder that the line's paths are relative
// to. An Exception raised by handle comes out as "<list>:<line>: <problem>".
using ListLineHandler =
    std::function<void(std::string_view line, const std::filesystem::path& folder)>;
void ForEachListLine(const std::filesystem::path& listFile, const ListLineHandler& handle);

// The whole content of a file. Raises Exception naming the file and the
// system error when it cannot be read.
std::string ReadSourceFile(const std::filesystem::path& file);

}  // namespace platform
