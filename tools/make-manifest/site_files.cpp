#include "site_files.h"

#include "engine/manifest/manifest_codec.h"

namespace fs = std::filesystem;

namespace {

fs::path WithSuffix(const fs::path& outputFolder, const std::string& manifestPath,
                    const std::string& suffix) {
  return outputFolder / (SlashPath(manifestPath) + suffix);
}

}  // namespace

fs::path CompressedLocation(const fs::path& outputFolder, const std::string& manifestPath) {
  return WithSuffix(outputFolder, manifestPath, ".bz2");
}

fs::path ZstdLocation(const fs::path& outputFolder, const std::string& manifestPath) {
  return WithSuffix(outputFolder, manifestPath, ".zst");
}

fs::path PatchLocation(const fs::path& outputFolder, const std::string& manifestPath,
                       const std::string& oldMd5Hex) {
  return WithSuffix(outputFolder, manifestPath, "." + oldMd5Hex + ".zpatch");
}
