#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform {

// What the system hands out for an open file: a descriptor on POSIX systems,
// a HANDLE on Windows; kNoHandle for none.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

// One open file, closed by its owner. Error codes are the layer's: errno
// values where a POSIX one exists (root_folder.h).
class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // An existing file, for reading. Other openers may still read, write,
  // rename or delete it.
  static FileHandle OpenForReading(const std::filesystem::path& path);
  // A file created anew or truncated, for writing, with the default file mode.
  static FileHandle Create(const std::filesystem::path& path);
  // Takes ownership of an open handle (or of an error when there is none).
  static FileHandle Adopt(NativeHandle handle, int error) {
    return FileHandle(handle, handle == kNoHandle ? error : 0);
  }

  bool IsOpen() const { return handle_ != kNoHandle; }
  NativeHandle Native() const { return handle_; }
  // The system error code of the failed open, read or write.
  int Error() const { return error_; }

  // Bytes read (0 at the end), or -1 on a read error.
  std::ptrdiff_t Read(void* buffer, std::size_t size);
  // Writes everything unless the system refuses; returns the bytes written.
  std::size_t Write(const void* data, std::size_t size);
  // Waits until the written bytes are on the disk. Returns 0 or the system error code.
  int Flush();
  void Close();

 private:
  explicit FileHandle(NativeHandle handle, int error) : handle_(handle), error_(error) {}
  NativeHandle handle_ = kNoHandle;
  int error_ = 0;
};

// Existence tests follow symbolic links.
bool FileExists(const std::filesystem::path& path);
bool DirectoryExists(const std::filesystem::path& path);

// Creates one folder level with the default mode. Returns 0 or the system error code.
int CreateFolder(const std::filesystem::path& path);
// Creates the folder and every missing parent. Returns 0 or the system error code.
int CreateFolders(const std::filesystem::path& path);

// Replaces a file's content so that a crash never leaves it half written: the
// bytes go to a temporary file beside it, which is then renamed over it.
// Returns 0 or the system error code (the temporary file is removed then).
int WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Adds execute permission wherever read permission is granted.
int MakeExecutable(const std::filesystem::path& path);

// Readies a program file to be started as it is. On POSIX systems a file the
// caller may not execute gets execute permission wherever read permission is
// granted (files fetched by an update arrive without it); Windows runs a file
// by its name's extension, so there is nothing to change. Returns 0 or the
// system error code.
int MakeRunnable(const std::filesystem::path& path);

}  // namespace platform
