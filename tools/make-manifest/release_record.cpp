/*
 * Stores the object names of recent releases as text and reads them back strictly. One bad line
 * rejects the whole record, because a name lost from it could let an object still in use be
 * deleted.
 */
#include "release_record.h"

#include <fstream>
#include <system_error>

#include "platform/file.h"
#include "report.h"
#include "site_files.h"
#include "system_failure.h"

// A header line, then each release: a line "release" and the names of its
// objects, one a line.

namespace {

constexpr const char* kHeader = "make-manifest releases 1";
constexpr const char* kReleaseLine = "release";

// The first slash splits folder from object name, and both parts must fit together for
// IsObjectName.
bool IsRecordedName(const std::string& name) {
  const std::size_t slash = name.find('/');
  return slash != std::string::npos && IsObjectName(name.substr(0, slash), name.substr(slash + 1));
}

}  // namespace

std::filesystem::path ReleaseRecordBeside(const std::filesystem::path& cacheFile) {
  std::filesystem::path record = cacheFile;
  // Appends to the whole file name, so an existing extension stays.
  record += ".releases";
  return record;
}

std::optional<ReleaseRecord> ReadReleaseRecord(const std::filesystem::path& file) {
  std::error_code error;
  // When the existence check itself fails, reading goes on, so that an unreadable record gets a
  // warning instead of passing as absent.
  if (!std::filesystem::exists(file, error) && !error) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  ReleaseRecord record;
  std::string line;
  // An empty file or another header line counts as damage.
  bool intact = in && std::getline(in, line) && line == kHeader;
  while (intact && std::getline(in, line)) {
    if (line == kReleaseLine) {
      record.emplace_back();
    } else {
      // A name before the first release line belongs to no release, and the test also keeps back()
      // off an empty vector.
      intact = !record.empty() && IsRecordedName(line);
      if (intact) record.back().insert(line);
    }
  }
  if (!intact || in.bad()) {
    ReportWarning("ignored the damaged " + file.string() + "; no objects are removed in this run");
    return std::nullopt;
  }
  return record;
}

void WriteReleaseRecord(const std::filesystem::path& file, const ReleaseRecord& record) {
  std::string text = std::string(kHeader) + '\n';
  for (const ObjectNames& release : record) {
    text += std::string(kReleaseLine) + '\n';
    for (const std::string& name : release) text += name + '\n';
  }
  if (const int error = platform::WriteFileAtomically(file, text); error != 0) {
    ThrowSystemFailure("cannot write", file, error);
  }
}
