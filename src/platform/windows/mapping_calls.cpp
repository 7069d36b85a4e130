#include "platform/mapping_calls.h"

#include <windows.h>

#include <cstdint>

#include "platform/windows/handle.h"
#include "platform/windows/windows_error.h"

namespace platform::mapping_calls {

// Sets the end without moving the file pointer. NTFS allocates the clusters
// of a file that is not sparse as its end moves, so a disk without room
// fails here.
int Reserve(const FileHandle& file, std::uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(HandleOf(file), FileEndOfFileInfo, &end, sizeof end)) {
    return ErrorFromWindows(GetLastError());
  }
  return 0;
}

// The view keeps the mapping object, which is closed at once: unmapping the
// view then leaves nothing that holds the file, so that it can be renamed or
// truncated afterwards. No FlushViewOfFile at the end either: an unmapped
// view's written pages belong to the file's cache, which FlushFileBuffers
// (PendingFile::Commit) puts on the disk.
void* MapForWriting(const FileHandle& file, std::size_t size, int& error) {
  const HANDLE mapping = CreateFileMappingW(HandleOf(file), nullptr, PAGE_READWRITE, 0, 0, nullptr);
  if (mapping == nullptr) {
    error = ErrorFromWindows(GetLastError());
    return nullptr;
  }
  void* const at = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size);
  const DWORD mapError = GetLastError();
  CloseHandle(mapping);
  if (at == nullptr) error = ErrorFromWindows(mapError);
  return at;
}

void Unmap(void* at, std::size_t /*size*/) {
  UnmapViewOfFile(at);
}

std::size_t PageSize() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  return system.dwPageSize;
}

// Unlocking pages that were never locked is the documented way to take them
// out of the working set; it then reports ERROR_NOT_LOCKED, the expected
// outcome.
void ReleasePages(void* at, std::size_t length) {
  VirtualUnlock(at, length);
}

}  // namespace platform::mapping_calls
