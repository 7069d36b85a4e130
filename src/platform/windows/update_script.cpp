#include "platform/update_script.h"

#include <windows.h>

#include <string_view>

#include "platform/process.h"
#include "platform/utf8_path.h"
#include "platform/windows/process_start.h"

namespace platform {
namespace {

// The variable that carries the script's path to cmd.exe (see RunUpdateScript).
constexpr wchar_t kScriptVariable[] = L"LAUNCHER_UPDATE_SCRIPT";

}  // namespace

const char* const kUpdateScriptName = "update.bat";

std::string ComposeUpdateScript(const UpdateScriptPlan& plan) {
  return ComposeBatchUpdateScript(plan);
}

bool RunUpdateScript(const std::filesystem::path& script,
                     const std::filesystem::path& workingFolder) {
  // cmd.exe from the system folder, never one found elsewhere.
  wchar_t system[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length > MAX_PATH) return false;
  const std::filesystem::path cmd = std::filesystem::path(system) / L"cmd.exe";
  if (ProgramStarterReplaced()) {
    return StartDetached({PathToUtf8(cmd), "/c", PathToUtf8(script)}, workingFolder);
  }

  // The script's path reaches cmd.exe in a variable of the environment, not
  // on the command line, where cmd.exe would expand any %name% in it; the
  // value of a variable is not expanded again. With /s cmd.exe removes the
  // outer quotation marks and runs "<script>". /d: no AutoRun commands;
  // /v:off: "!" is a plain character.
  std::wstring environment;
  if (wchar_t* const block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry != L'\0';) {
      const std::wstring_view text(entry);
      const std::wstring_view prefix(kScriptVariable);
      const bool ours =
          text.size() > prefix.size() && text[prefix.size()] == L'=' &&
          CompareStringOrdinal(text.data(), static_cast<int>(prefix.size()), prefix.data(),
                               static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
      if (!ours) {
        environment += text;
        environment += L'\0';
      }
      entry += text.size() + 1;
    }
    FreeEnvironmentStringsW(block);
  }
  environment += kScriptVariable;
  environment += L'=';
  environment += std::filesystem::absolute(script).wstring();
  environment += L'\0';
  environment += L'\0';

  std::wstring line = L"cmd.exe /d /v:off /s /c \"\"%";
  line += kScriptVariable;
  line += L"%\"\"";
  return StartWindowsProcess(cmd, std::move(line), CREATE_NO_WINDOW, environment.c_str(),
                             workingFolder) == 0;
}

}  // namespace platform
