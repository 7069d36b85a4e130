#include <windows.h>

#include "platform/windows/handle.h"

namespace platform {

namespace {

// Below MAX_PATH with room for the 8.3 name a folder's contents may add.
constexpr std::size_t kClassicLimit = MAX_PATH - 12;

}  // namespace

std::wstring LongPath(const std::filesystem::path& path) {
  std::wstring text = std::filesystem::path(path).make_preferred().native();
  if (text.size() < kClassicLimit || !path.is_absolute() || text.starts_with(LR"(\\?\)")) {
    return text;
  }
  // "\\?\" names reach the file system as they stand: no "." or ".." steps,
  // no "/" separators.
  const DWORD length = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
  if (length == 0) return text;
  std::wstring full(length, L'\0');
  full.resize(GetFullPathNameW(text.c_str(), length, full.data(), nullptr));
  if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
  return LR"(\\?\)" + full;
}

}  // namespace platform
