// What the client folder's files do alike on every system; each system's
// walk beneath the root is in posix/ or windows/.
#include "platform/root_folder.h"

#include <cerrno>
#include <memory>
#include <utility>

namespace platform {

// For "a/b/c" this walks a, a/b and a/b/c, making the missing levels; after an error those already
// made stay.
int RootFolder::CreateFolders(const std::filesystem::path& relative) const {
  std::filesystem::path partial;
  for (const std::filesystem::path& step : relative) {
    if (step.empty() || step == ".") continue;
    partial /= step;
    if (FindFolder(partial) == 0) continue;
    // EEXIST is tolerated because the level may have appeared since the look above; the second
    // FindFolder then makes sure that what stands there is a folder.
    if (const int error = CreateFolder(partial); error != 0 && error != EEXIST) return error;
    if (const int error = FindFolder(partial); error != 0) return error;
  }
  return 0;
}

int RootFolder::WriteAtomically(const std::filesystem::path& relative, std::string_view bytes,
                                const std::string& temporarySuffix) const {
  PendingFile file = PendingFile::Begin(*this, relative, temporarySuffix);
  if (!file.IsOpen()) return file.Error();
  if (file.Write(bytes.data(), bytes.size()) != bytes.size()) {
    // Read before Abandon, so that the cleanup cannot replace the error of the write.
    const int error = file.Error();
    file.Abandon();
    return error;
  }
  return file.CommitDurably();
}

PendingFile::~PendingFile() {
  Abandon();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    // Must come first: the moves below overwrite the folder and name by which the old temporary
    // file is removed.
    Abandon();
    folder_ = std::move(other.folder_);
    file_ = std::move(other.file_);
    name_ = std::move(other.name_);
    temporaryName_ = std::move(other.temporaryName_);
    error_ = other.error_;
  }
  return *this;
}

std::shared_ptr<const FileHandle> FolderCache::Open(const RootFolder& root,
                                                    const std::filesystem::path& relative) {
  // Only the relative path is compared, so one cache must serve one root.
  if (folder_ != nullptr && relative == path_) return folder_;
  auto folder = std::make_shared<const FileHandle>(root.OpenFolder(relative));
  // A failed open is returned with its error but not kept, so the next call tries again.
  folder_ = folder->IsOpen() ? folder : nullptr;
  path_ = relative;
  return folder;
}

PendingFile PendingFile::Begin(const RootFolder& root, const std::filesystem::path& target,
                               const std::string& suffix) {
  FolderCache folders;
  return Begin(root, target, suffix, folders);
}

}  // namespace platform
