/*
 * Turns a folder on disk, or one named file, into the entries that the manifest will name.
 * TreeWalker goes down recursively: WalkFolder lists a folder, and Visit checks each name, follows
 * links with stat and either enters a folder or records a file. The paths are sorted and compared
 * with one another only once the whole tree has been read. An unusable name or a special file
 * costs a warning, whereas a path that launchers refuse throws and ends the run.
 */
#include "client_tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/manifest/manifest_codec.h"
#include "engine/manifest/path_clash.h"
#include "engine/manifest/path_rules.h"
#include "platform/code_page.h"
#include "platform/exception.h"
#include "report.h"
#include "system_failure.h"

namespace {

namespace fs = std::filesystem;

// A manifest path separates folders with "\", so a name must not hold one;
// it must also be UTF-8 and free of control characters to be written into
// the manifest as it stands.
bool IsUsableName(const std::string& name) {
  if (name.find('\\') != std::string::npos) return false;
  // The unsigned type matters: as a signed char, a UTF-8 byte such as 0xc3 would be negative and
  // so count as below 0x20.
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  // Text that does not come back unchanged from UTF-16 is taken as not being UTF-8.
  return platform::Utf16ToUtf8(platform::Utf8ToUtf16(name)) == name;
}

// A path that launchers refuse makes the whole manifest invalid for every
// player, so it stops the publishing rather than being left out: a client
// without one of its files is no better, and the operator renames the file.
void CheckPublishable(const std::string& manifestPath, const std::string& shown) {
  const std::optional<std::u16string_view> fault = PathFault(platform::Utf8ToUtf16(manifestPath));
  if (fault) {
    throw platform::Exception("cannot publish " + shown + ": launchers refuse its path (" +
                              platform::Utf16ToUtf8(*fault) + ")");
  }
}

std::string Shown(std::u16string_view manifestPath) {
  return SlashPath(platform::Utf16ToUtf8(manifestPath));
}

// files holds publishable paths only.
void CheckNoClash(const std::vector<SourceFile>& files) {
  PathClashFinder clashes;
  for (const SourceFile& file : files) {
    const std::optional<PathClash> clash = clashes.Add(platform::Utf8ToUtf16(file.manifestPath));
    if (clash) {
      throw platform::Exception("cannot publish both " + Shown(clash->first) + " and " +
                                Shown(clash->second) + ": launchers refuse their paths (" +
                                platform::Utf16ToUtf8(clash->reason) + ")");
    }
  }
}

// Widened before the multiplication, so the product has 64 bits: 2 s and 5 ns give 2'000'000'005.
std::int64_t ModifiedNs(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

class TreeWalker {
 public:
  explicit TreeWalker(fs::path root) : root_(std::move(root)) {}

  std::vector<SourceFile> Walk() {
    struct stat info {};
    if (::stat(root_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      throw platform::Exception("not a folder: " + root_.string());
    }
    WalkFolder(root_, fs::path(), info);
    // Folders are listed in no particular order. Sorting gives the same tree the same result, and
    // the same clash reported first, on every run.
    std::sort(files_.begin(), files_.end(), [](const SourceFile& a, const SourceFile& b) {
      return a.manifestPath < b.manifestPath;
    });
    CheckNoClash(files_);
    // files_ is a member, so without the move it would be copied. The walker is spent afterwards.
    return std::move(files_);
  }

 private:
  // Device and inode together identify a folder whatever path led to it, which is how a link back
  // up is recognised.
  struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
  };

  void WalkFolder(const fs::path& folder, const fs::path& relative, const struct stat& info) {
    // Holds just the chain from the root down to the current folder. A link a/up to a is therefore
    // skipped as a loop, while a link b beside a, pointing to a, is followed and its files are
    // listed under both a and b.
    ancestors_.push_back({info.st_dev, info.st_ino});
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) throw platform::Exception("cannot list " + folder.string() + ": " + error.message());
    for (const fs::directory_entry& entry : entries) {
      const fs::path& location = entry.path();
      const fs::path name = location.filename();
      Visit(location, relative.empty() ? name : relative / name);
    }
    ancestors_.pop_back();
  }

  void Visit(const fs::path& location, const fs::path& relative) {
    const std::string shown = relative.generic_string();
    // Checking the last name is enough, since the folders above it passed this test when they were
    // visited. Skipping a folder leaves out everything in it.
    if (!IsUsableName(location.filename().string())) {
      ReportWarning("skipped " + shown +
                    ": the name holds \"\\\", a control character or bytes that are not UTF-8");
      return;
    }
    struct stat info {};
    if (::stat(location.c_str(), &info) != 0) {
      // Saved first, because the lstat below may overwrite errno.
      const int error = errno;
      struct stat link {};
      // stat follows links and lstat does not: when only stat fails on a link, its target cannot
      // be reached.
      if (::lstat(location.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        ReportWarning("skipped dangling link " + shown);
        return;
      }
      ThrowSystemFailure("cannot read", location, error);
    }
    if (S_ISDIR(info.st_mode)) {
      if (std::find(ancestors_.begin(), ancestors_.end(), FolderId{info.st_dev, info.st_ino}) !=
          ancestors_.end()) {
        ReportWarning("skipped " + shown + ": a link back to a folder above it");
        return;
      }
      WalkFolder(location, relative, info);
    } else if (S_ISREG(info.st_mode)) {
      std::string manifestPath = ManifestPath(shown);
      CheckPublishable(manifestPath, shown);
      files_.push_back({std::move(manifestPath), location, static_cast<std::uint64_t>(info.st_size),
                        ModifiedNs(info)});
    } else {
      ReportWarning("skipped " + shown + ": not a regular file");
    }
  }

  fs::path root_;
  std::vector<FolderId> ancestors_;
  std::vector<SourceFile> files_;
};

}  // namespace

std::vector<SourceFile> ListClientFiles(const fs::path& folder) {
  return TreeWalker(folder).Walk();
}

SourceFile DescribeFile(const fs::path& file, std::string manifestPath) {
  // This refuses "\" too, so the path can only be a single name at the top of the manifest.
  if (!IsUsableName(manifestPath)) {
    throw platform::Exception("the name of " + file.string() + " cannot be a manifest path");
  }
  CheckPublishable(manifestPath, file.string());
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) ThrowSystemFailure("cannot read", file, errno);
  if (!S_ISREG(info.st_mode)) throw platform::Exception("not a regular file: " + file.string());
  return {std::move(manifestPath), file, static_cast<std::uint64_t>(info.st_size),
          ModifiedNs(info)};
}
