#pragma once

#include <filesystem>

// Makes a symbolic link at `link` to `target` (absolute, or relative to the
// link's folder), to a file or a folder alike. Wine cannot make links from
// Windows code (it reports success and makes nothing) but shows the program
// the links made on the Linux side: there the server broker makes them.
void MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link);
