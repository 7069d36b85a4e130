/*
 * Composes the names of a site's files and checks folder and file names against the same scheme.
 * The path-named helpers differ only in the suffix they hand to PathNamedLocation, while
 * ObjectLocation puts an ObjectName below the objects folder.
 */
#include "site_files.h"

#include <system_error>

#include "engine/manifest/manifest_codec.h"
#include "system_failure.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSha256HexDigits = 64;
constexpr std::size_t kObjectFolderDigits = 2;

// Empty text passes, so callers must check the length as well.
bool IsLowerHex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

std::string PatchSuffix(const std::string& oldMd5Hex) {
  return "." + oldMd5Hex + ".zpatch";
}

fs::path PathNamedLocation(const fs::path& outputFolder, const std::string& manifestPath,
                           std::string_view suffix) {
  // The suffix joins the string before the path does, since a second / would make it a file of its
  // own: a/b.png gives a/b.png.bz2.
  return outputFolder / (SlashPath(manifestPath) + std::string(suffix));
}

fs::path CompressedLocation(const fs::path& outputFolder, const std::string& manifestPath) {
  return PathNamedLocation(outputFolder, manifestPath, kBz2Suffix);
}

fs::path ZstdLocation(const fs::path& outputFolder, const std::string& manifestPath) {
  return PathNamedLocation(outputFolder, manifestPath, kZstdSuffix);
}

fs::path PatchLocation(const fs::path& outputFolder, const std::string& manifestPath,
                       const std::string& oldMd5Hex) {
  return PathNamedLocation(outputFolder, manifestPath, PatchSuffix(oldMd5Hex));
}

std::string ObjectName(const std::string& sha256Hex, std::string_view suffix) {
  // A hash that starts with ab3f lands in folder ab and keeps all its digits in the file name.
  return sha256Hex.substr(0, kObjectFolderDigits) + "/" + sha256Hex + std::string(suffix);
}

fs::path ObjectLocation(const fs::path& outputFolder, const std::string& sha256Hex,
                        std::string_view suffix) {
  return outputFolder / kObjectsFolder / ObjectName(sha256Hex, suffix);
}

bool IsObjectFolderName(const std::string& folder) {
  return folder.size() == kObjectFolderDigits && IsLowerHex(folder);
}

bool IsObjectName(const std::string& folder, const std::string& file) {
  // The length test comes before the index, so character 64 exists when it is compared with the
  // dot.
  return IsObjectFolderName(folder) && file.size() > kSha256HexDigits && file.starts_with(folder) &&
         IsLowerHex(std::string_view(file).substr(0, kSha256HexDigits)) &&
         file[kSha256HexDigits] == '.';
}

std::uint64_t SizeOnDisk(const fs::path& file) {
  std::error_code error;
  const std::uint64_t size = fs::file_size(file, error);
  // The size means nothing after an error, so this check must precede the return.
  if (error) ThrowSystemFailure("cannot read", file, error.value());
  return size;
}
