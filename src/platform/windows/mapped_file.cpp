#include "platform/mapped_file.h"

#include <windows.h>

#include <cstdint>

#include "platform/mapping_calls.h"
#include "platform/windows/handle.h"

namespace platform {

// Others may go on reading, writing, renaming or deleting the file, as on
// POSIX systems (FileHandle::OpenForReading shares it all); the mapping stays
// valid while this object lives.
MappedFile::MappedFile(const std::filesystem::path& file)
    : MappedFile(FileHandle::OpenForReading(file)) {}

MappedFile::MappedFile(const FileHandle& file) {
  if (!file.IsOpen()) return;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(HandleOf(file), &size) || size.QuadPart <= 0 ||
      static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
    return;
  }
  // Maps the whole file; the mapping object may be closed once the view is
  // made (the view keeps it).
  const HANDLE mapping = CreateFileMappingW(HandleOf(file), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return;
  void* const at = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  CloseHandle(mapping);
  if (at == nullptr) return;
  data_ = at;
  size_ = static_cast<std::size_t>(size.QuadPart);
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) UnmapViewOfFile(data_);
}

void MappedFile::Release() const {
  if (data_ != nullptr) mapping_calls::ReleasePages(data_, size_);
}

}  // namespace platform
