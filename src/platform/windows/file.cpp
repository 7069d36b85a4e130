/*
 * Implements file handles and folder operations on Win32 calls, with paths passed through LongPath
 * and failures turned by ErrorFromWindows into the layer's error numbers. Opening yields a handle
 * or a stored error; Read and Write leave their error in the object, while Flush and the folder
 * functions return it, 0 meaning success. WriteFileAtomically combines these steps: create, write,
 * flush, close, then rename.
 */
#include "platform/file.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/windows/handle.h"
#include "platform/windows/windows_error.h"

namespace platform {

FileHandle FileHandle::OpenForReading(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // AdoptHandle ignores the error argument when the handle is valid, so a stale last error does no
  // harm.
  return AdoptHandle(file, ErrorFromWindows(GetLastError()));
}

FileHandle FileHandle::Create(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return AdoptHandle(file, ErrorFromWindows(GetLastError()));
}

std::ptrdiff_t FileHandle::Read(void* buffer, std::size_t size) {
  // ReadFile counts in 32 bits, so a larger request is capped and returns fewer bytes than asked.
  const DWORD wanted =
      static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
  DWORD read = 0;
  if (!ReadFile(HandleOf(*this), buffer, wanted, &read, nullptr)) {
    const DWORD error = GetLastError();
    // A pipe whose writer has closed its end counts as end of data, not as a failure.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    error_ = ErrorFromWindows(error);
    return -1;
  }
  return static_cast<std::ptrdiff_t>(read);
}

std::size_t FileHandle::Write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  std::size_t written = 0;
  while (written < size) {
    const DWORD chunk = static_cast<DWORD>(
        std::min<std::size_t>(size - written, std::numeric_limits<DWORD>::max()));
    DWORD n = 0;
    if (!WriteFile(HandleOf(*this), bytes + written, chunk, &n, nullptr)) {
      error_ = ErrorFromWindows(GetLastError());
      break;
    }
    // Success without progress would repeat this loop forever, so it ends as an I/O error.
    if (n == 0) {
      error_ = EIO;
      break;
    }
    written += n;
  }
  return written;
}

int FileHandle::Flush() {
  return FlushFileBuffers(HandleOf(*this)) ? 0 : ErrorFromWindows(GetLastError());
}

void FileHandle::Close() {
  if (IsOpen()) CloseHandle(HandleOf(*this));
  handle_ = kNoHandle;
}

bool FileExists(const std::filesystem::path& path) {
  return GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool DirectoryExists(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(LongPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int CreateFolder(const std::filesystem::path& path) {
  return CreateDirectoryW(LongPath(path).c_str(), nullptr) ? 0 : ErrorFromWindows(GetLastError());
}

int CreateFolders(const std::filesystem::path& path) {
  if (path.empty() || DirectoryExists(path)) return 0;
  // Parents come first: "a\b" recurses to "a", then to the empty path, which returns 0. A bare
  // root has no relative part and ends the recursion.
  if (path.has_relative_path() && path.parent_path() != path) {
    if (const int error = CreateFolders(path.parent_path()); error != 0) return error;
  }
  const int error = CreateFolder(path);
  // Another process may create the folder after the check above; a plain file of that name remains
  // an error.
  return error == EEXIST && DirectoryExists(path) ? 0 : error;
}

int WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  FileHandle file = FileHandle::Create(temporary);
  if (!file.IsOpen()) return file.Error();
  int error = 0;
  if (file.Write(bytes.data(), bytes.size()) != bytes.size()) error = file.Error();
  if (error == 0) error = file.Flush();
  // Must precede the move: Create does not share delete access, so renaming fails while this
  // handle is open.
  file.Close();
  if (error == 0 && !MoveFileExW(LongPath(temporary).c_str(), LongPath(path).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = ErrorFromWindows(GetLastError());
  }
  // The error is already saved, so the outcome of this delete cannot change it.
  if (error != 0) DeleteFileW(LongPath(temporary).c_str());
  return error;
}

int MakeExecutable(const std::filesystem::path& path) {
  // Windows runs a file by its name's extension; there is no permission to add.
  return FileExists(path) ? 0 : ENOENT;
}

int MakeRunnable(const std::filesystem::path& /*path*/) {
  return 0;
}

}  // namespace platform
