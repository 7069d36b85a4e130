#include "build_cache.h"

#include <fstream>
#include <sstream>

#include "engine/manifest_codec.h"
#include "platform/file.h"
#include "report.h"
#include "system_failure.h"

// One line per entry: size, modification time, digest, compressed size,
// timestamp bits, then the path up to the end of the line (manifest paths
// hold no control characters).

namespace {

constexpr const char* kHeader = "make-manifest cache 1";

bool ReadLine(const std::string& line, BuildCache& cache) {
  std::istringstream fields(line);
  CachedEntry entry;
  std::string timestampHex;
  if (!(fields >> entry.size >> entry.modifiedNs >> entry.md5Hex >> entry.compressedSize >>
        timestampHex) ||
      fields.get() != ' ') {
    return false;
  }
  const std::optional<double> timestamp = TimestampFromHex(timestampHex);
  std::string path;
  std::getline(fields, path);
  if (!timestamp || entry.md5Hex.size() != 32 || path.empty()) return false;
  entry.timestamp = *timestamp;
  cache[path] = entry;
  return true;
}

}  // namespace

BuildCache ReadBuildCache(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error) && !error) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ReportWarning("cannot read " + file.string() + "; every file is compressed again");
    return {};
  }
  BuildCache cache;
  std::string line;
  bool intact = std::getline(in, line) && line == kHeader;
  while (intact && std::getline(in, line)) intact = ReadLine(line, cache);
  if (!intact || in.bad()) {
    ReportWarning("ignored the damaged " + file.string() + "; every file is compressed again");
    return {};
  }
  return cache;
}

void WriteBuildCache(const std::filesystem::path& file, const BuildCache& cache) {
  std::ostringstream text;
  text << kHeader << '\n';
  for (const auto& [path, entry] : cache) {
    text << entry.size << ' ' << entry.modifiedNs << ' ' << entry.md5Hex << ' '
         << entry.compressedSize << ' ' << TimestampHex(entry.timestamp) << ' ' << path << '\n';
  }
  const int error = platform::WriteFileAtomically(file, text.str());
  if (error != 0) ThrowSystemFailure("cannot write", file, error);
}
