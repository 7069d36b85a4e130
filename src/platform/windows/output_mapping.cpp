#include "platform/output_mapping.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "platform/windows/handle.h"
#include "platform/windows/windows_error.h"

namespace platform {
namespace {

// Gives the file exactly `size` bytes without moving its file pointer. NTFS
// allocates the clusters of a file that is not sparse as its end moves, so a
// disk without room fails here. 0 or the error.
int Reserve(HANDLE file, std::uint64_t size) {
  if (size > static_cast<std::uint64_t>(INT64_MAX)) return EFBIG;
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end)) {
    return ErrorFromWindows(GetLastError());
  }
  return 0;
}

}  // namespace

OutputMapping OutputMapping::Create(const FileHandle& file, std::uint64_t size) {
  OutputMapping output;
  if (size > SIZE_MAX) {
    output.error_ = EFBIG;
    return output;
  }
  const HANDLE handle = HandleOf(file);
  if (const int error = Reserve(handle, size); error != 0) {
    output.error_ = error;
    return output;
  }
  if (size > 0) {
    // The view keeps the mapping object, which is closed at once: unmapping
    // the view then leaves nothing that holds the file, so that the file
    // can be renamed or truncated after Close.
    const HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    if (mapping == nullptr) {
      output.error_ = ErrorFromWindows(GetLastError());
      return output;
    }
    void* const at = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
    const DWORD mapError = GetLastError();
    CloseHandle(mapping);
    if (at == nullptr) {
      output.error_ = ErrorFromWindows(mapError);
      return output;
    }
    output.data_ = at;
    output.size_ = static_cast<std::size_t>(size);
  }
  output.created_ = true;
  return output;
}

void OutputMapping::Release(std::size_t offset, std::size_t length) const {
  // Only the pages wholly inside the range: the pages at its ends may hold
  // bytes still being written. Unlocking pages that were never locked is the
  // documented way to take them out of the working set (it then reports
  // ERROR_NOT_LOCKED, the expected outcome); written pages go to the file.
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const std::size_t page = system.dwPageSize;
  if (offset >= size_) return;
  const std::size_t end = length < size_ - offset ? offset + length : size_;
  const std::size_t first = (offset + page - 1) / page * page;
  const std::size_t last = end == size_ ? end : end / page * page;
  if (first >= last) return;
  VirtualUnlock(static_cast<char*>(data_) + first, last - first);
}

void OutputMapping::Close() {
  // No FlushViewOfFile: once the view is unmapped its written pages belong
  // to the file's cache, which FlushFileBuffers (PendingFile::Commit) puts
  // on the disk.
  if (data_ != nullptr) UnmapViewOfFile(data_);
  data_ = nullptr;
  size_ = 0;
  created_ = false;
}

}  // namespace platform
