#pragma once

#include <filesystem>
#include <string>

#include "platform/root_folder.h"

// data.dat: the newest manifest timestamp downloaded so far, 8 bytes, an
// IEEE-754 double in little-endian byte order. It lies in the client root
// joined with the folder part of the game path.
std::filesystem::path StateFilePath(const std::filesystem::path& clientRoot,
                                    const std::u16string& gamePath);

// 0.0 when the file does not exist; a shorter file gives its bytes as the low
// bytes. Raises platform::Exception when the file exists but cannot be read.
double ReadStoredTimestamp(const std::filesystem::path& stateFile);

// Replaces the file below the root (stateFile relative to it) atomically: a
// temporary file whose name is unique to the process, then a rename. Raises
// platform::Exception when it cannot be written.
void WriteStoredTimestamp(const platform::RootFolder& root, const std::filesystem::path& stateFile,
                          double timestamp);
