#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A patch to the entry's content from an older one.
struct PublishedPatch {
  std::string oldMd5Hex;
  std::uint64_t size = 0;  // bytes of <path>.<oldMd5Hex>.zpatch
};

struct ManifestEntry {
  std::string path;  // UTF-8, "\" between folders
  std::string md5Hex;
  std::string sha256Hex;
  std::uint64_t compressedSize = 0;
  std::uint64_t zstdSize = 0;           // 0: no .zst published
  std::vector<PublishedPatch> patches;  // newest old content first
  double timestamp = 0.0;
  bool critical = false;
  bool once = false;
};

// The text of files.xml: the launcher's own entry first when there is one
// (path, hash, sha256, size and the zstd attributes only), then the entries in
// the given order. An entry is a "critical" element when critical and a "file"
// element otherwise, with an empty "once" attribute when once. A published
// .zst adds zsize="<its size>", patches add patches="<old-md5>:<size> ..."
// (launchers that do not know them ignore both). The root element of a static
// site names its objects folder, objects="<folder>/" (site_files.h).
std::string RenderManifest(const std::optional<ManifestEntry>& self,
                           const std::vector<ManifestEntry>& entries,
                           const std::optional<std::string>& objectsFolder);
