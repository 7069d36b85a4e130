#pragma once

// The layer's native handles and paths as the Windows API takes them.

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/file.h"

namespace platform {

inline HANDLE HandleOf(const FileHandle& file) {
  return reinterpret_cast<HANDLE>(file.Native());
}

// A file opened by CreateFileW or NtCreateFile, or the error when the handle
// is INVALID_HANDLE_VALUE (or null).
inline FileHandle AdoptHandle(HANDLE handle, int error) {
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
    return FileHandle::Adopt(kNoHandle, error);
  return FileHandle::Adopt(reinterpret_cast<NativeHandle>(handle), 0);
}

// The path as Windows calls take it: "\" between folders, and an absolute
// path too long for the classic limit in its "\\?\" form.
std::wstring LongPath(const std::filesystem::path& path);

}  // namespace platform
