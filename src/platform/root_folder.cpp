#include "platform/root_folder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/code_page.h"

namespace platform {
namespace {

static_assert(kLeadsOutside == EXDEV && kNotARegularFile == ENODEV);

// openat2 beneath the folder `dirfd`; "" or "." is the folder itself.
int OpenBeneath(int dirfd, const std::filesystem::path& relative, int flags, mode_t mode = 0) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags) | O_CLOEXEC;
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const char* name = relative.empty() ? "." : relative.c_str();
  for (;;) {
    const long fd = ::syscall(SYS_openat2, dirfd, name, &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno != EINTR && errno != EAGAIN) return -1;
  }
}

// What a target found there means for a file written in its place: EISDIR
// for a folder, else 0, and a regular file's permission bits go to mode.
int TargetFound(const struct stat& info, unsigned& mode) {
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (S_ISREG(info.st_mode)) mode = info.st_mode & 07777;
  return 0;
}

// A name a file can have inside a folder.
bool IsFileName(const std::string& name) {
  return !name.empty() && name != "." && name != "..";
}

}  // namespace

RootFolder::~RootFolder() {
  if (fd_ >= 0) ::close(fd_);
}

RootFolder::RootFolder(RootFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), path_(std::move(other.path_)) {}

RootFolder& RootFolder::operator=(RootFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    path_ = std::move(other.path_);
  }
  return *this;
}

RootFolder RootFolder::Open(const std::filesystem::path& folder) {
  RootFolder root;
  root.path_ = folder;
  root.fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  root.error_ = root.fd_ < 0 ? errno : 0;
  return root;
}

FileHandle RootFolder::OpenForReading(const std::filesystem::path& relative) const {
  const int fd = OpenBeneath(fd_, relative, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return FileHandle::Adopt(-1, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return FileHandle::Adopt(-1, kNotARegularFile);
  }
  // Reads of a regular file never wait for a writer; the flag is dropped all the same.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return FileHandle::Adopt(fd, 0);
}

FileHandle RootFolder::OpenForWriting(const std::filesystem::path& relative, bool append) const {
  const int fd = OpenBeneath(fd_, relative,
                             O_WRONLY | O_CREAT | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC), 0666);
  return FileHandle::Adopt(fd, errno);
}

int RootFolder::FindFolder(const std::filesystem::path& relative) const {
  const int fd = OpenBeneath(fd_, relative, O_PATH | O_DIRECTORY);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

RootFolder::Parent RootFolder::OpenParent(const std::filesystem::path& relative) const {
  Parent parent;
  parent.name = relative.filename().string();
  parent.folder = OpenFolder(relative.parent_path());
  if (parent.folder.IsOpen() && !IsFileName(parent.name)) {
    parent.folder = FileHandle::Adopt(-1, EINVAL);
  }
  return parent;
}

FileHandle RootFolder::OpenFolder(const std::filesystem::path& relative) const {
  const int fd = OpenBeneath(fd_, relative, O_PATH | O_DIRECTORY);
  return FileHandle::Adopt(fd, errno);
}

int RootFolder::CreateFolder(const std::filesystem::path& relative) const {
  const Parent parent = OpenParent(relative);
  if (!parent.folder.IsOpen()) return parent.folder.Error();
  return ::mkdirat(parent.folder.Descriptor(), parent.name.c_str(), 0777) == 0 ? 0 : errno;
}

int RootFolder::CreateFolders(const std::filesystem::path& relative) const {
  std::filesystem::path partial;
  for (const std::filesystem::path& step : relative) {
    if (step.empty() || step == ".") continue;
    partial /= step;
    if (FindFolder(partial) == 0) continue;
    if (const int error = CreateFolder(partial); error != 0 && error != EEXIST) return error;
    if (const int error = FindFolder(partial); error != 0) return error;
  }
  return 0;
}

int RootFolder::MakeExecutable(const std::filesystem::path& relative) const {
  const FileHandle file = OpenForReading(relative);
  if (!file.IsOpen()) return file.Error();
  struct stat info {};
  if (::fstat(file.Descriptor(), &info) != 0) return errno;
  const mode_t readBits = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  return ::fchmod(file.Descriptor(), (info.st_mode & 07777) | (readBits >> 2)) == 0 ? 0 : errno;
}

int RootFolder::Remove(const std::filesystem::path& relative) const {
  const Parent parent = OpenParent(relative);
  if (!parent.folder.IsOpen()) return parent.folder.Error();
  return ::unlinkat(parent.folder.Descriptor(), parent.name.c_str(), 0) == 0 ? 0 : errno;
}

int RootFolder::TargetMode(const std::filesystem::path& relative, unsigned& mode) const {
  const int fd = OpenBeneath(fd_, relative, O_PATH);
  if (fd < 0) return errno;
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  ::close(fd);
  return known ? TargetFound(info, mode) : 0;
}

long long RootFolder::FileSize(const std::filesystem::path& relative) const {
  const int fd = OpenBeneath(fd_, relative, O_PATH);
  if (fd < 0) return -1;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular ? static_cast<long long>(info.st_size) : -1;
}

int RootFolder::WriteAtomically(const std::filesystem::path& relative, std::string_view bytes,
                                const std::string& temporarySuffix) const {
  PendingFile file = PendingFile::Begin(*this, relative, temporarySuffix);
  if (!file.IsOpen()) return file.Error();
  if (file.Write(bytes.data(), bytes.size()) != bytes.size()) {
    const int error = file.Error();
    file.Abandon();
    return error;
  }
  return file.Commit();
}

FileHandle RootFolder::Lock(const std::string& lockFileName) const {
  const int fd = OpenBeneath(fd_, lockFileName, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
  if (fd < 0) return FileHandle::Adopt(-1, errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return FileHandle::Adopt(-1, error);
  }
  return FileHandle::Adopt(fd, 0);
}

PendingFile::~PendingFile() {
  Abandon();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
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
  if (folder_ != nullptr && relative == path_) return folder_;
  auto folder = std::make_shared<const FileHandle>(root.OpenFolder(relative));
  folder_ = folder->IsOpen() ? folder : nullptr;
  path_ = relative;
  return folder;
}

PendingFile PendingFile::Begin(const RootFolder& root, const std::filesystem::path& target,
                               const std::string& suffix) {
  FolderCache folders;
  return Begin(root, target, suffix, folders);
}

PendingFile PendingFile::Begin(const RootFolder& root, const std::filesystem::path& target,
                               const std::string& suffix, FolderCache& folders) {
  PendingFile pending;
  std::shared_ptr<const FileHandle> folder = folders.Open(root, target.parent_path());
  std::string name = target.filename().string();
  if (!folder->IsOpen() || !IsFileName(name)) {
    pending.error_ = folder->IsOpen() ? EINVAL : folder->Error();
    return pending;
  }
  // The target itself may be a link: one that leads outside fails the entry;
  // the mode of whatever it names carries over to the new file. What is
  // there is looked at in the folder first, and only a link is resolved
  // from the root.
  unsigned mode = 0;  // none: the default mode
  struct stat info {};
  int error =
      ::fstatat(folder->Descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  if (error == 0) {
    error = S_ISLNK(info.st_mode) ? root.TargetMode(target, mode) : TargetFound(info, mode);
  }
  if (error != 0 && error != ENOENT) {
    pending.error_ = error;
    return pending;
  }
  pending.temporaryName_ = name + suffix;
  const int fd = ::openat(folder->Descriptor(), pending.temporaryName_.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    pending.error_ = errno;
    pending.temporaryName_.clear();
    return pending;
  }
  if (mode != 0) ::fchmod(fd, static_cast<mode_t>(mode));
  pending.file_ = FileHandle::Adopt(fd, 0);
  pending.folder_ = std::move(folder);
  pending.name_ = std::move(name);
  return pending;
}

int PendingFile::Rewind() {
  if (::ftruncate(file_.Descriptor(), 0) != 0 || ::lseek(file_.Descriptor(), 0, SEEK_SET) != 0) {
    return errno;
  }
  return 0;
}

int PendingFile::Commit() {
  if (folder_ == nullptr) return EBADF;
  file_.Close();
  if (::renameat(folder_->Descriptor(), temporaryName_.c_str(), folder_->Descriptor(),
                 name_.c_str()) != 0) {
    const int error = errno;
    Abandon();
    return error;
  }
  temporaryName_.clear();
  folder_.reset();
  return 0;
}

void PendingFile::Abandon() {
  file_.Close();
  if (!temporaryName_.empty() && folder_ != nullptr) {
    ::unlinkat(folder_->Descriptor(), temporaryName_.c_str(), 0);
  }
  temporaryName_.clear();
  folder_.reset();
}

std::u16string SystemErrorText(int error) {
  if (error == kLeadsOutside) return u"it leads outside the client folder";
  if (error == kNotARegularFile) return u"it is not a regular file";
  return Utf8ToUtf16(std::strerror(error));
}

}  // namespace platform
