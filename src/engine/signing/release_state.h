#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/root_folder.h"

// release.dat, beside data.dat: the newest signed release this client root
// has accepted, as decimal digits and a line feed. A launcher refuses every
// older release, so a replayed manifest cannot hold the client on it. Paths
// are relative to the client root, beneath which the file is opened.
std::filesystem::path ReleaseStatePath(const std::filesystem::path& stateFile);

// 0 when the file does not exist. Raises platform::Exception when it exists
// but cannot be read or does not hold a release number: the newest accepted
// release must not silently fall back to none.
std::uint64_t ReadAcceptedRelease(const platform::RootFolder& root,
                                  const std::filesystem::path& releaseFile);

// Replaces the file atomically, creating its folder. Raises
// platform::Exception when it cannot.
void WriteAcceptedRelease(const platform::RootFolder& root,
                          const std::filesystem::path& releaseFile, std::uint64_t release);
