#pragma once

#include <filesystem>
#include <string>

#include "platform/root_folder.h"

// data.dat: the newest manifest timestamp downloaded so far, 8 bytes, an
// IEEE-754 double in little-endian byte order. It lies in the client root
// joined with the folder part of the game path.
std::filesystem::path StateFilePath(const std::filesystem::path& clientRoot,
                                    const std::u16string& gamePath);

// Reads the file below the root (stateFile relative to it). 0.0 when the file
// does not exist; a shorter file gives its bytes as the low bytes. Raises
// platform::Exception when something is there that cannot be read as a file
// below the root: no access, a link that leads out of the root, a named pipe
// or a device (which is never waited on).
double ReadStoredTimestamp(const platform::RootFolder& root,
                           const std::filesystem::path& stateFile);

// Replaces the file below the root (stateFile relative to it) atomically: a
// temporary file whose name is unique to the process, on the disk before it
// is renamed. Raises platform::Exception when it cannot be written.
void WriteStoredTimestamp(const platform::RootFolder& root, const std::filesystem::path& stateFile,
                          double timestamp);

// Puts every file written beneath the root so far on the disk. data.dat lets
// the next start trust the timestamps of the files it vouches for, so they
// go to the disk before it: after a power cut either data.dat is the old one
// and the next check looks at those files again, or they are all there.
// Raises platform::Exception when the system cannot.
void FlushWrittenFiles(const platform::RootFolder& root);
