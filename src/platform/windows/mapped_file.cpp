#include "platform/mapped_file.h"

#include <windows.h>

#include <cstdint>

namespace platform {

MappedFile::MappedFile(const std::filesystem::path& file) {
  // Others may go on reading, writing, renaming or deleting the file, as on
  // POSIX systems; the mapping stays valid while this object lives.
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(handle, &size) != 0 && size.QuadPart > 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= SIZE_MAX) {
    // Maps the whole file; the mapping object may be closed once the view is
    // made (the view keeps it).
    const HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping != nullptr) {
      void* const at = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      if (at != nullptr) {
        data_ = at;
        size_ = static_cast<std::size_t>(size.QuadPart);
      }
      CloseHandle(mapping);
    }
  }
  CloseHandle(handle);
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) UnmapViewOfFile(data_);
}

}  // namespace platform
