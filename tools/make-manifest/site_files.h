#pragma once

#include <filesystem>
#include <string>

// Where the published files of a manifest path lie in the output folder.

// <path>.bz2: the content as one bzip2 stream, which every launcher reads.
std::filesystem::path CompressedLocation(const std::filesystem::path& outputFolder,
                                         const std::string& manifestPath);

// <path>.zst: the content as one zstd frame.
std::filesystem::path ZstdLocation(const std::filesystem::path& outputFolder,
                                   const std::string& manifestPath);

// <path>.<old-md5>.zpatch: a zstd frame that turns the content whose MD5 is
// oldMd5Hex (lower-case hex) into the current one.
std::filesystem::path PatchLocation(const std::filesystem::path& outputFolder,
                                    const std::string& manifestPath, const std::string& oldMd5Hex);
