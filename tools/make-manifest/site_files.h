#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Where the published files of a manifest path lie in the output folder.
// Each is a stream of the path's content, told apart by the suffix of its name.

inline constexpr std::string_view kBz2Suffix =
    ".bz2";  // one bzip2 stream, which every launcher reads
inline constexpr std::string_view kZstdSuffix = ".zst";  // one zstd frame

// .<old-md5>.zpatch: a zstd frame that turns the content whose MD5 is
// oldMd5Hex (lower-case hex) into the current one.
std::string PatchSuffix(const std::string& oldMd5Hex);

// A path-named site: <path><suffix>.
std::filesystem::path PathNamedLocation(const std::filesystem::path& outputFolder,
                                        const std::string& manifestPath, std::string_view suffix);

std::filesystem::path CompressedLocation(const std::filesystem::path& outputFolder,
                                         const std::string& manifestPath);
std::filesystem::path ZstdLocation(const std::filesystem::path& outputFolder,
                                   const std::string& manifestPath);
std::filesystem::path PatchLocation(const std::filesystem::path& outputFolder,
                                    const std::string& manifestPath, const std::string& oldMd5Hex);

// A static site names every stream by the SHA-256 of its content (lower-case
// hex), so that the bytes under a name never change: objects/<first two hex
// digits>/<sha256><suffix>.
inline constexpr const char* kObjectsFolder = "objects";

// The name below the objects folder: "<first two hex digits>/<sha256><suffix>".
std::string ObjectName(const std::string& sha256Hex, std::string_view suffix);

std::filesystem::path ObjectLocation(const std::filesystem::path& outputFolder,
                                     const std::string& sha256Hex, std::string_view suffix);

// Whether a subfolder of the objects folder is named as make-manifest names
// them: two hex digits.
bool IsObjectFolderName(const std::string& folder);

// Whether a file in such a subfolder is named as make-manifest names objects
// (or their temporary files): the content's SHA-256, beginning with the
// folder's two hex digits, then a dot.
bool IsObjectName(const std::string& folder, const std::string& file);

// The size of a file in the site. Throws platform::Exception when it cannot
// be read.
std::uint64_t SizeOnDisk(const std::filesystem::path& file);
