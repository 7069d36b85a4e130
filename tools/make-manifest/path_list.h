#pragma once

#include <filesystem>
#include <set>
#include <string>

// A list of manifest paths in a text file, one per line, with "\" or "/"
// between folders; blank lines are skipped. The paths come back with "\".
// Throws platform::Exception when the file cannot be read.
std::set<std::string> ReadPathList(const std::filesystem::path& file);
