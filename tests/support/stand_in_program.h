#pragma once

#include <filesystem>
#include <string>

// A small program of the system that only exits with 0, copied to
// folder/name (".exe" added on Windows): a program file to change and run
// again. Returns its path.
std::filesystem::path CopyStandInProgram(const std::filesystem::path& folder,
                                         const std::string& name);
