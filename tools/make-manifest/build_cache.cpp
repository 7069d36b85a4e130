/*
 * Stores the state of the last publication as text and reads it back into a PublishedState.
 * Reading takes the format from the header, then the release line if that format has one, then the
 * entries. It is all or nothing: one line that does not fit gives an empty state and a warning, at
 * the cost of compressing everything again. Writing uses the newest format only, so an older cache
 * is converted by the next write, and a failed write throws.
 */
#include "build_cache.h"

#include <fstream>
#include <sstream>

#include "engine/manifest/manifest_codec.h"
#include "platform/file.h"
#include "report.h"
#include "system_failure.h"

// A header line, the last signed release, then one line per entry: size,
// modification time, MD5, SHA-256, .bz2 size, .zst size, timestamp bits, the
// older versions ("-" for none, else "<md5>:<patch size>" joined by ","),
// then the path up to the end of the line (manifest paths hold no control
// characters). The first format had neither the release line nor SHA-256,
// the second neither the .zst size nor the older versions.

namespace {

enum class Format { First, Second, Third };

constexpr const char* kHeaderV1 = "make-manifest cache 1";
constexpr const char* kHeaderV2 = "make-manifest cache 2";
constexpr const char* kHeader = "make-manifest cache 3";
constexpr const char* kReleaseWord = "release";
constexpr const char* kNoVersions = "-";

// The MD5 names files of the store and the site, so it must be exactly what
// make-manifest writes.
bool IsMd5Hex(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// On false, versions may already hold the items before the bad one; ReadLine then drops the whole
// entry.
bool ReadVersions(const std::string& field, std::vector<OlderVersion>& versions) {
  if (field == kNoVersions) return true;
  std::istringstream items(field);
  for (std::string item; std::getline(items, item, ',');) {
    const std::size_t colon = item.find(':');
    // Without a colon, npos + 1 wraps to 0 and the whole item is taken, which is harmless because
    // the condition below rejects it. The peek refuses anything after the number: "120" passes,
    // "120x" does not.
    std::istringstream size(item.substr(colon + 1));
    OlderVersion version{item.substr(0, colon)};
    if (colon == std::string::npos || !IsMd5Hex(version.md5Hex) || !(size >> version.patchSize) ||
        size.peek() != EOF) {
      return false;
    }
    versions.push_back(std::move(version));
  }
  return !versions.empty();
}

std::string VersionsField(const std::vector<OlderVersion>& versions) {
  if (versions.empty()) return kNoVersions;
  std::string field;
  for (const OlderVersion& version : versions) {
    if (!field.empty()) field += ',';
    field += version.md5Hex + ':' + std::to_string(version.patchSize);
  }
  return field;
}

bool ReadLine(const std::string& line, Format format, BuildCache& cache) {
  std::istringstream fields(line);
  CachedEntry entry;
  std::string timestampHex;
  // Stays "-" for the two older formats, which ReadVersions accepts as no older versions.
  std::string versions = kNoVersions;
  fields >> entry.size >> entry.modifiedNs >> entry.md5Hex;
  if (format != Format::First) fields >> entry.sha256Hex;
  fields >> entry.compressedSize;
  if (format == Format::Third) fields >> entry.zstdSize;
  fields >> timestampHex;
  if (format == Format::Third) fields >> versions;
  // Takes exactly one space, so the rest of the line is the path, with any spaces of its own
  // intact.
  if (!fields || fields.get() != ' ') return false;
  const std::optional<double> timestamp = TimestampFromHex(timestampHex);
  std::string path;
  std::getline(fields, path);
  if (!timestamp || !IsMd5Hex(entry.md5Hex) || path.empty() ||
      (format != Format::First && entry.sha256Hex.size() != 64) ||
      !ReadVersions(versions, entry.olderVersions)) {
    return false;
  }
  entry.timestamp = *timestamp;
  // A path that occurs twice keeps its later line.
  cache[path] = std::move(entry);
  return true;
}

bool ReadRelease(const std::string& line, std::uint64_t& release) {
  std::istringstream fields(line);
  std::string word;
  // "release 7" is accepted; a missing number, another word or text after the number is not.
  return fields >> word >> release && word == kReleaseWord && fields.peek() == EOF;
}

std::optional<Format> FormatOf(const std::string& header) {
  if (header == kHeader) return Format::Third;
  if (header == kHeaderV2) return Format::Second;
  if (header == kHeaderV1) return Format::First;
  return std::nullopt;
}

}  // namespace

PublishedState ReadBuildCache(const std::filesystem::path& file) {
  std::error_code error;
  // No file is the normal first run and gives no warning. If the check itself fails, reading is
  // still tried.
  if (!std::filesystem::exists(file, error) && !error) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ReportWarning("cannot read " + file.string() + "; every file is compressed again");
    return {};
  }
  PublishedState state;
  std::string line;
  // An empty file has no header line, hence no format, and counts as damaged.
  const std::optional<Format> format =
      std::getline(in, line) ? FormatOf(line) : std::optional<Format>();
  bool intact = format.has_value();
  if (intact && format != Format::First) {
    intact = std::getline(in, line) && ReadRelease(line, state.lastRelease);
  }
  while (intact && std::getline(in, line)) intact = ReadLine(line, *format, state.files);
  // The loop also ends at a plain end of file, which sets eofbit and failbit; only bad() tells a
  // real read error from that.
  if (!intact || in.bad()) {
    ReportWarning("ignored the damaged " + file.string() + "; every file is compressed again");
    // Not state, which may already hold the release and the entries read before the damage.
    return {};
  }
  return state;
}

void WriteBuildCache(const std::filesystem::path& file, const PublishedState& state) {
  std::ostringstream text;
  text << kHeader << '\n' << kReleaseWord << ' ' << state.lastRelease << '\n';
  for (const auto& [path, entry] : state.files) {
    text << entry.size << ' ' << entry.modifiedNs << ' ' << entry.md5Hex << ' ' << entry.sha256Hex
         << ' ' << entry.compressedSize << ' ' << entry.zstdSize << ' '
         << TimestampHex(entry.timestamp) << ' ' << VersionsField(entry.olderVersions) << ' '
         << path << '\n';
  }
  // The text is complete in memory before the file is touched, and the atomic write keeps a
  // half-written cache from taking the old one's place.
  const int error = platform::WriteFileAtomically(file, text.str());
  if (error != 0) ThrowSystemFailure("cannot write", file, error);
}
