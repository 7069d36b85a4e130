#include <windows.h>
// After windows.h, whose types it uses.
#include <restartmanager.h>

#include <string>
#include <vector>

#include "platform/root_folder.h"

namespace platform {
namespace {

// The programs the Restart Manager knows to hold the file open, by the names
// they show ("Game Client"), or nothing when it cannot tell.
std::vector<std::u16string> ProgramsUsing(const std::filesystem::path& file) {
  DWORD session = 0;
  std::wstring key(CCH_RM_SESSION_KEY + 1, L'\0');
  if (RmStartSession(&session, 0, key.data()) != ERROR_SUCCESS) return {};
  std::vector<std::u16string> names;
  const std::wstring path = std::filesystem::absolute(file).make_preferred().native();
  const wchar_t* paths[] = {path.c_str()};
  UINT count = 0;
  UINT needed = 0;
  DWORD reasons = 0;
  if (RmRegisterResources(session, 1, paths, 0, nullptr, 0, nullptr) == ERROR_SUCCESS &&
      RmGetList(session, &needed, &count, nullptr, &reasons) == ERROR_MORE_DATA && needed > 0) {
    std::vector<RM_PROCESS_INFO> processes(needed);
    count = needed;
    if (RmGetList(session, &needed, &count, processes.data(), &reasons) == ERROR_SUCCESS) {
      for (UINT i = 0; i < count; ++i) {
        names.emplace_back(reinterpret_cast<const char16_t*>(processes[i].strAppName));
      }
    }
  }
  RmEndSession(session);
  return names;
}

}  // namespace

std::u16string FileErrorText(int error, const std::filesystem::path& file) {
  std::u16string text = SystemErrorText(error);
  if (error != kInUse) return text;
  const std::vector<std::u16string> programs = ProgramsUsing(file);
  for (std::size_t i = 0; i < programs.size(); ++i) {
    text += (i == 0 ? u": " : u", ") + programs[i];
  }
  return text;
}

}  // namespace platform
