#include "platform/large_pages.h"

#include <windows.h>

#include <new>

namespace platform {
namespace {

// The large-page size when this process may lock pages in memory (the
// SeLockMemoryPrivilege, which it enables when its token holds it), else 0.
// Decided once: the privilege is granted per account and does not come later.
std::size_t UsableLargePage() {
  static const std::size_t size = [] {
    const SIZE_T minimum = GetLargePageMinimum();
    if (minimum == 0) return std::size_t{0};
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token) == 0) {
      return std::size_t{0};
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool enabled = false;
    if (LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) !=
            0 &&
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) != 0) {
      // AdjustTokenPrivileges succeeds without enabling a privilege that the
      // token does not hold: ERROR_NOT_ALL_ASSIGNED says so.
      enabled = GetLastError() == ERROR_SUCCESS;
    }
    CloseHandle(token);
    return enabled ? static_cast<std::size_t>(minimum) : std::size_t{0};
  }();
  return size;
}

void* Allocate(std::size_t bytes, std::size_t& allocated) {
  if (const std::size_t large = UsableLargePage(); large != 0) {
    const std::size_t rounded = (bytes + large - 1) / large * large;
    // Fails when the system has no run of free physical memory that large;
    // ordinary pages serve then.
    if (void* memory = VirtualAlloc(nullptr, rounded, MEM_LARGE_PAGES | MEM_RESERVE | MEM_COMMIT,
                                    PAGE_READWRITE)) {
      allocated = rounded;
      return memory;
    }
  }
  void* const memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory == nullptr) throw std::bad_alloc();
  allocated = bytes;
  return memory;
}

}  // namespace

void LargePageWords::Free::operator()(std::uint32_t* words) const {
  VirtualFree(words, 0, MEM_RELEASE);
}

void LargePageWords::Reserve(std::size_t count) {
  if (count <= capacity_) return;
  words_.reset();
  capacity_ = 0;
  std::size_t bytes = 0;
  void* const memory = Allocate(count * sizeof(std::uint32_t), bytes);
  words_.reset(static_cast<std::uint32_t*>(memory));
  capacity_ = bytes / sizeof(std::uint32_t);
}

}  // namespace platform
