/*
 * Opens, reads, writes and flushes files with POSIX calls, and builds atomic replacement on them.
 * A failed open, read or write leaves its errno in the handle, while Flush and the functions that
 * create folders or change modes return theirs directly.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/posix/descriptor.h"

namespace platform {

FileHandle FileHandle::OpenForReading(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return Adopt(fd, errno);
}

FileHandle FileHandle::Create(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return Adopt(fd, errno);
}

std::ptrdiff_t FileHandle::Read(void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(Descriptor(*this), buffer, size);
    if (n >= 0) return n;
    // EINTR means a signal arrived before any byte was read, so the read is repeated.
    if (errno != EINTR) {
      error_ = errno;
      return -1;
    }
  }
}

std::size_t FileHandle::Write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  std::size_t written = 0;
  while (written < size) {
    // The system may take only part: if 4 of 10 bytes go, the next call starts at byte 4 with 6
    // left.
    const ssize_t n = ::write(Descriptor(*this), bytes + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      break;
    }
    // A write that takes nothing and reports no error would loop forever, so it counts as an I/O
    // error.
    if (n == 0) {
      error_ = EIO;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  return written;
}

int FileHandle::Flush() {
  return ::fsync(Descriptor(*this)) == 0 ? 0 : errno;
}

void FileHandle::Close() {
  if (IsOpen()) ::close(Descriptor(*this));
  // Forgetting the descriptor keeps a second Close from closing another file that has since been
  // given the same number.
  handle_ = kNoHandle;
}

bool FileExists(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool DirectoryExists(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int CreateFolder(const std::filesystem::path& path) {
  return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int CreateFolders(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return error.value();
}

int WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temporary = path;
  // Beside the target, so that the rename stays within one file system and replaces it in one
  // step.
  temporary += ".tmp";
  FileHandle file = FileHandle::Create(temporary);
  if (!file.IsOpen()) return file.Error();
  int error = 0;
  if (file.Write(bytes.data(), bytes.size()) != bytes.size()) error = file.Error();
  // Flushed before the rename; otherwise a power cut could leave the target's name on content that
  // never reached the disk.
  if (error == 0) error = file.Flush();
  file.Close();
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

int MakeExecutable(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  const mode_t readBits = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  // Each read bit shifted right by two is the matching execute bit: 0644 has read bits 0444,
  // giving 0111 and a final mode of 0755.
  return ::chmod(path.c_str(), info.st_mode | (readBits >> 2)) == 0 ? 0 : errno;
}

int MakeRunnable(const std::filesystem::path& path) {
  // Tested first because chmod needs ownership: another user's file that already runs is left
  // alone.
  if (::access(path.c_str(), X_OK) == 0) return 0;
  return MakeExecutable(path);
}

}  // namespace platform
