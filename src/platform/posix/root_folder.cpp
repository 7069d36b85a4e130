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
#include "platform/disk_steps.h"
#include "platform/posix/descriptor.h"

namespace platform {
namespace {

static_assert(kLeadsOutside < 0 && kNotARegularFile < 0 && kInUse < 0,
              "the system's error numbers are positive");

// The kernel refuses a resolution with EAGAIN when a rename elsewhere in the
// file system raced with it; a few more tries get through unless something
// keeps renaming.
constexpr int kResolveTries = 64;

// openat2 beneath the folder `dirfd`; "" or "." is the folder itself. The
// descriptor, or the error with fd < 0.
FileHandle OpenBeneath(int dirfd, const std::filesystem::path& relative, int flags,
                       mode_t mode = 0) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags) | O_CLOEXEC;
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const char* name = relative.empty() ? "." : relative.c_str();
  int error = EAGAIN;
  for (int tries = 0; tries < kResolveTries;) {
    const long fd = ::syscall(SYS_openat2, dirfd, name, &how, sizeof how);
    if (fd >= 0) return FileHandle::Adopt(static_cast<int>(fd), 0);
    error = errno;
    if (error == EAGAIN) {
      ++tries;
    } else if (error != EINTR) {
      break;
    }
  }
  // RESOLVE_BENEATH refuses a step out of the folder with EXDEV, which no
  // other failure of an open gives.
  return FileHandle::Adopt(kNoHandle, error == EXDEV ? kLeadsOutside : error);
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
  if (IsOpen()) ::close(static_cast<int>(handle_));
}

RootFolder::RootFolder(RootFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      error_(other.error_),
      path_(std::move(other.path_)) {}

RootFolder& RootFolder::operator=(RootFolder&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) ::close(static_cast<int>(handle_));
    handle_ = std::exchange(other.handle_, kNoHandle);
    error_ = other.error_;
    path_ = std::move(other.path_);
  }
  return *this;
}

RootFolder RootFolder::Open(const std::filesystem::path& folder) {
  RootFolder root;
  root.path_ = folder;
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  root.handle_ = fd < 0 ? kNoHandle : fd;
  root.error_ = fd < 0 ? errno : 0;
  return root;
}

FileHandle RootFolder::OpenForReading(const std::filesystem::path& relative) const {
  FileHandle file =
      OpenBeneath(static_cast<int>(handle_), relative, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!file.IsOpen()) return file;
  struct stat info {};
  if (::fstat(Descriptor(file), &info) != 0) return FileHandle::Adopt(kNoHandle, errno);
  if (!S_ISREG(info.st_mode)) return FileHandle::Adopt(kNoHandle, kNotARegularFile);
  // Reads of a regular file never wait for a writer; the flag is dropped all the same.
  ::fcntl(Descriptor(file), F_SETFL, ::fcntl(Descriptor(file), F_GETFL) & ~O_NONBLOCK);
  return file;
}

FileHandle RootFolder::OpenForWriting(const std::filesystem::path& relative, bool append) const {
  return OpenBeneath(static_cast<int>(handle_), relative,
                     O_WRONLY | O_CREAT | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC), 0666);
}

int RootFolder::FindFolder(const std::filesystem::path& relative) const {
  return OpenBeneath(static_cast<int>(handle_), relative, O_PATH | O_DIRECTORY).Error();
}

RootFolder::Parent RootFolder::OpenParent(const std::filesystem::path& relative) const {
  Parent parent;
  parent.name = relative.filename().string();
  parent.folder = OpenFolder(relative.parent_path());
  if (parent.folder.IsOpen() && !IsFileName(parent.name)) {
    parent.folder = FileHandle::Adopt(kNoHandle, EINVAL);
  }
  return parent;
}

FileHandle RootFolder::OpenFolder(const std::filesystem::path& relative) const {
  return OpenBeneath(static_cast<int>(handle_), relative, O_PATH | O_DIRECTORY);
}

int RootFolder::CreateFolder(const std::filesystem::path& relative) const {
  const Parent parent = OpenParent(relative);
  if (!parent.folder.IsOpen()) return parent.folder.Error();
  return ::mkdirat(Descriptor(parent.folder), parent.name.c_str(), 0777) == 0 ? 0 : errno;
}

int RootFolder::MakeExecutable(const std::filesystem::path& relative) const {
  const FileHandle file = OpenForReading(relative);
  if (!file.IsOpen()) return file.Error();
  struct stat info {};
  if (::fstat(Descriptor(file), &info) != 0) return errno;
  const mode_t readBits = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  return ::fchmod(Descriptor(file), (info.st_mode & 07777) | (readBits >> 2)) == 0 ? 0 : errno;
}

int RootFolder::Remove(const std::filesystem::path& relative) const {
  const Parent parent = OpenParent(relative);
  if (!parent.folder.IsOpen()) return parent.folder.Error();
  return ::unlinkat(Descriptor(parent.folder), parent.name.c_str(), 0) == 0 ? 0 : errno;
}

int RootFolder::TargetMode(const std::filesystem::path& relative, unsigned& mode) const {
  const FileHandle target = OpenBeneath(static_cast<int>(handle_), relative, O_PATH);
  if (!target.IsOpen()) return target.Error();
  struct stat info {};
  if (::fstat(Descriptor(target), &info) != 0) return errno;
  return TargetFound(info, mode);
}

long long RootFolder::FileSize(const std::filesystem::path& relative) const {
  const FileHandle file = OpenBeneath(static_cast<int>(handle_), relative, O_PATH);
  struct stat info {};
  const bool regular =
      file.IsOpen() && ::fstat(Descriptor(file), &info) == 0 && S_ISREG(info.st_mode);
  return regular ? static_cast<long long>(info.st_size) : -1;
}

int RootFolder::FlushWrites() const {
  // syncfs needs a descriptor that can be read, which the root's O_PATH one is not.
  const FileHandle folder = OpenBeneath(static_cast<int>(handle_), {}, O_RDONLY | O_DIRECTORY);
  if (!folder.IsOpen()) return folder.Error();
  if (::syncfs(Descriptor(folder)) != 0) return errno;
  TellDiskStep(DiskStep::WritesFlushed, {});
  return 0;
}

FileHandle RootFolder::Lock(const std::string& lockFileName) const {
  FileHandle file =
      OpenBeneath(static_cast<int>(handle_), lockFileName, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
  if (file.IsOpen() && ::flock(Descriptor(file), LOCK_EX | LOCK_NB) != 0) {
    return FileHandle::Adopt(kNoHandle, errno);
  }
  return file;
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
      ::fstatat(Descriptor(*folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  if (error == 0) {
    error = S_ISLNK(info.st_mode) ? root.TargetMode(target, mode) : TargetFound(info, mode);
  }
  if (error != 0 && error != ENOENT) {
    pending.error_ = error;
    return pending;
  }
  pending.temporaryName_ = name + suffix;
  // Read access too: a shared mapping for writing (OutputMapping) needs it.
  const int fd = ::openat(Descriptor(*folder), pending.temporaryName_.c_str(),
                          O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    pending.error_ = errno;
    pending.temporaryName_.clear();
    return pending;
  }
  pending.file_ = FileHandle::Adopt(fd, 0);
  pending.folder_ = std::move(folder);
  pending.name_ = std::move(name);
  if (mode != 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    pending.error_ = errno;
    pending.Abandon();
  }
  return pending;
}

int PendingFile::Rewind() {
  if (::ftruncate(Descriptor(file_), 0) != 0 || ::lseek(Descriptor(file_), 0, SEEK_SET) != 0) {
    return errno;
  }
  return 0;
}

int PendingFile::Commit() {
  if (folder_ == nullptr) return EBADF;
  file_.Close();
  if (::renameat(Descriptor(*folder_), temporaryName_.c_str(), Descriptor(*folder_),
                 name_.c_str()) != 0) {
    const int error = errno;
    Abandon();
    return error;
  }
  TellDiskStep(DiskStep::Renamed, name_);
  temporaryName_.clear();
  folder_.reset();
  return 0;
}

int PendingFile::CommitDurably() {
  if (folder_ == nullptr) return EBADF;
  if (const int error = file_.Flush(); error != 0) {
    Abandon();
    return error;
  }
  TellDiskStep(DiskStep::FileFlushed, name_);
  // The folder's descriptor is an O_PATH one, which fsync refuses; the rename
  // is kept by flushing the folder opened for reading.
  const int folderFd = ::openat(Descriptor(*folder_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const FileHandle folder = FileHandle::Adopt(folderFd, errno);
  const std::string name = name_;
  if (const int error = Commit(); error != 0) return error;
  if (!folder.IsOpen()) return folder.Error();
  if (::fsync(Descriptor(folder)) != 0) return errno;
  TellDiskStep(DiskStep::FolderFlushed, name);
  return 0;
}

void PendingFile::Abandon() {
  file_.Close();
  if (!temporaryName_.empty() && folder_ != nullptr) {
    ::unlinkat(Descriptor(*folder_), temporaryName_.c_str(), 0);
  }
  temporaryName_.clear();
  folder_.reset();
}

std::u16string SystemErrorText(int error) {
  if (error == kLeadsOutside) return u"it leads outside the client folder";
  if (error == kNotARegularFile) return u"it is not a regular file";
  if (error == kInUse) return u"it is in use by another program";
  return Utf8ToUtf16(std::strerror(error));
}

std::u16string FileErrorText(int error, const std::filesystem::path& /*file*/) {
  return SystemErrorText(error);
}

}  // namespace platform
