#include "build_cache.h"

#include <fstream>
#include <sstream>

#include "engine/manifest/manifest_codec.h"
#include "platform/file.h"
#include "report.h"
#include "system_failure.h"

// A header line, the last signed release, then one line per entry: size,
// modification time, MD5, SHA-256, compressed size, timestamp bits, then the
// path up to the end of the line (manifest paths hold no control
// characters). The first format had neither the release line nor SHA-256.

namespace {

constexpr const char* kHeaderV1 = "make-manifest cache 1";
constexpr const char* kHeader = "make-manifest cache 2";
constexpr const char* kReleaseWord = "release";

bool ReadLine(const std::string& line, bool withSha256, BuildCache& cache) {
  std::istringstream fields(line);
  CachedEntry entry;
  std::string timestampHex;
  fields >> entry.size >> entry.modifiedNs >> entry.md5Hex;
  if (withSha256) fields >> entry.sha256Hex;
  if (!(fields >> entry.compressedSize >> timestampHex) || fields.get() != ' ') return false;
  const std::optional<double> timestamp = TimestampFromHex(timestampHex);
  std::string path;
  std::getline(fields, path);
  if (!timestamp || entry.md5Hex.size() != 32 || path.empty() ||
      (withSha256 && entry.sha256Hex.size() != 64)) {
    return false;
  }
  entry.timestamp = *timestamp;
  cache[path] = entry;
  return true;
}

bool ReadRelease(const std::string& line, std::uint64_t& release) {
  std::istringstream fields(line);
  std::string word;
  return fields >> word >> release && word == kReleaseWord && fields.peek() == EOF;
}

}  // namespace

PublishedState ReadBuildCache(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error) && !error) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ReportWarning("cannot read " + file.string() + "; every file is compressed again");
    return {};
  }
  PublishedState state;
  std::string line;
  const bool header = static_cast<bool>(std::getline(in, line));
  const bool current = header && line == kHeader;
  bool intact = current || (header && line == kHeaderV1);
  if (intact && current) intact = std::getline(in, line) && ReadRelease(line, state.lastRelease);
  while (intact && std::getline(in, line)) intact = ReadLine(line, current, state.files);
  if (!intact || in.bad()) {
    ReportWarning("ignored the damaged " + file.string() + "; every file is compressed again");
    return {};
  }
  return state;
}

void WriteBuildCache(const std::filesystem::path& file, const PublishedState& state) {
  std::ostringstream text;
  text << kHeader << '\n' << kReleaseWord << ' ' << state.lastRelease << '\n';
  for (const auto& [path, entry] : state.files) {
    text << entry.size << ' ' << entry.modifiedNs << ' ' << entry.md5Hex << ' ' << entry.sha256Hex
         << ' ' << entry.compressedSize << ' ' << TimestampHex(entry.timestamp) << ' ' << path
         << '\n';
  }
  const int error = platform::WriteFileAtomically(file, text.str());
  if (error != 0) ThrowSystemFailure("cannot write", file, error);
}
