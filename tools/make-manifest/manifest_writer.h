#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ManifestEntry {
  std::string path;  // UTF-8, "\" between folders
  std::string md5Hex;
  std::string sha256Hex;
  std::uint64_t compressedSize = 0;
  double timestamp = 0.0;
  bool critical = false;
  bool once = false;
};

// The text of files.xml: the launcher's own entry first when there is one
// (path, hash, sha256 and size only), then the entries in the given order. An entry
// is a "critical" element when critical and a "file" element otherwise, with
// an empty "once" attribute when once.
std::string RenderManifest(const std::optional<ManifestEntry>& self,
                           const std::vector<ManifestEntry>& entries);
