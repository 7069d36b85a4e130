/*
 * Works out where the cache of an output folder lives, and brings a cache left inside that folder
 * to its new place. The move takes the cache file as a parameter, so it serves the default path
 * and a chosen one alike.
 */
#include "cache_location.h"

#include <cstdlib>
#include <string>

#include "build_cache.h"
#include "platform/exception.h"
#include "platform/file.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "report.h"
#include "system_failure.h"

namespace fs = std::filesystem;

namespace {

fs::path StateFolder() {
  // An empty variable counts as unset, and XDG_STATE_HOME wins over HOME.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state != '\0') {
    return fs::path(state) / "make-manifest";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return fs::path(home) / ".local" / "state" / "make-manifest";
  }
  throw platform::Exception("neither XDG_STATE_HOME nor HOME is set: give --cache FILE");
}

}  // namespace

fs::path DefaultCacheFile(const fs::path& outputFolder) {
  // One file per output folder: its name, then a digest of its full path.
  fs::path canonical = fs::weakly_canonical(fs::absolute(outputFolder));
  // "/srv/out/" and "/srv/out" thus get the same name and digest, hence the same cache.
  if (canonical.filename().empty()) canonical = canonical.parent_path();  // "out/"
  const std::string folder = canonical.string();
  platform::Sha256 digest;
  platform::Sha256Digest value{};
  LAUNCHER_ASSERT(digest.Start() && digest.Add(folder.data(), folder.size()) &&
                  digest.Finish(value));
  const std::string name = fs::path(folder).filename().string();
  // The 16 hex digits keep apart folders of the same name, such as /srv/a/out and /srv/b/out.
  return StateFolder() / (name + "-" + platform::HexText(value).substr(0, 16) + ".cache");
}

void MoveCacheOutOfOutput(const fs::path& outputFolder, const fs::path& cacheFile) {
  const fs::path old = outputFolder / kBuildCacheName;
  std::error_code error;
  if (!fs::exists(old, error)) return;
  // A cache already at the new place wins: the old one is then removed without being read.
  if (!fs::exists(cacheFile, error)) {
    if (const int failure = platform::CreateFolders(cacheFile.parent_path()); failure != 0) {
      ThrowSystemFailure("cannot create", cacheFile.parent_path(), failure);
    }
    fs::copy_file(old, cacheFile, error);
    if (error) ThrowSystemFailure("cannot write", cacheFile, error.value());
    ReportWarning("moved the cache out of the published folder to " + cacheFile.string());
  }
  // Comes last, so a failed copy throws while the old cache is still there.
  if (!fs::remove(old, error) || error) ThrowSystemFailure("cannot remove", old, error.value());
}
