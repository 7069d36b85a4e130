#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "platform/file.h"

// MD5 of a local file, read in 64 KiB blocks; the file may be held open by
// another program. A file that cannot be opened is reported (its path as
// text, the system error code in decimal as caption, no icon) and gives
// false. A read error ends the digest like the end of the file: the digest of
// the bytes read before it is returned. False also when the digest
// computation itself fails. Callable from any thread.
bool ComputeFileMd5(const std::filesystem::path& path, std::array<std::uint8_t, 16>& digest);

// MD5 of the rest of an open file, read in 64 KiB blocks, as above; the file
// is closed afterwards.
bool ComputeMd5(platform::FileHandle& file, std::array<std::uint8_t, 16>& digest);
