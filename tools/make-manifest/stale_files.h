#pragma once

#include <filesystem>
#include <string>

// Removes the .bz2 file of a manifest path that is no longer published, and
// the folders that this leaves empty (never the output folder itself). True
// when a file was removed; a file that cannot be removed is reported as a
// warning.
bool RemoveStaleFile(const std::filesystem::path& outputFolder, const std::string& manifestPath);
