#include "platform/process.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <optional>

#include "platform/code_page.h"
#include "platform/command_line_quoting.h"
#include "platform/windows/process_start.h"
#include "platform/windows/windows_error.h"

namespace platform {

void ExitProcess(int code) {
  std::fflush(nullptr);
  // TerminateProcess runs nothing of this process: no destructors, no exit
  // handlers, no DLL detach notifications (which ExitProcess would send).
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  ::ExitProcess(static_cast<UINT>(code));
}

const std::filesystem::path& ExecutablePath() {
  static const std::filesystem::path path = [] {
    // The buffer grows until the whole path fits: a long path (above
    // MAX_PATH) is cut to the buffer's size otherwise.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length =
          GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) return std::filesystem::path();
      if (length < buffer.size()) {
        buffer.resize(length);
        return std::filesystem::path(buffer);
      }
      if (buffer.size() >= 0x8000) return std::filesystem::path();  // longer than any path
      buffer.resize(buffer.size() * 2);
    }
  }();
  return path;
}

std::filesystem::path ExecutableFolder() {
  return ExecutablePath().parent_path();
}

int CurrentProcessId() {
  return static_cast<int>(GetCurrentProcessId());
}

namespace {

int ErrorOfStart(DWORD error) {
  switch (error) {
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_BAD_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_INVALID_EXE_SIGNATURE:
    case ERROR_EXE_MARKED_INVALID:
      return ENOEXEC;
    case ERROR_DIRECTORY:  // the working folder is none
      return ENOENT;
    case 740:  // ERROR_ELEVATION_REQUIRED: the program asks for an administrator
      return EACCES;
    default:
      return ErrorFromWindows(error);
  }
}

std::wstring Wide(std::string_view utf8) {
  const std::u16string text = Utf8ToUtf16(utf8);
  return {text.begin(), text.end()};
}

// A batch file would be run by cmd.exe, whose parsing the quoting of
// command_line_quoting.h does not protect against.
bool IsBatchFile(const std::filesystem::path& program) {
  std::wstring extension = program.extension().wstring();
  for (wchar_t& c : extension) c = static_cast<wchar_t>(towlower(c));
  return extension == L".bat" || extension == L".cmd";
}

}  // namespace

int StartWindowsProcess(const std::filesystem::path& application, std::wstring commandLine,
                        DWORD creationFlags, const wchar_t* environment,
                        const std::filesystem::path& workingFolder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::wstring folder = workingFolder.wstring();
  if (CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                     creationFlags | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT,
                     const_cast<wchar_t*>(environment), folder.empty() ? nullptr : folder.c_str(),
                     &startup, &process) == 0) {
    return ErrorOfStart(GetLastError());
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

int StartProgram(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder) {
  if (argv.empty()) return EINVAL;
  const std::optional<std::string> line = ComposeCommandLine(argv);
  if (!line) return EINVAL;
  // As on POSIX systems, a relative program path is found from the working
  // folder, and never on the search path.
  std::filesystem::path program(std::u8string(argv.front().begin(), argv.front().end()));
  if (program.is_relative() && !workingFolder.empty()) program = workingFolder / program;
  if (IsBatchFile(program)) return ENOEXEC;
  return StartWindowsProcess(program, Wide(*line), DETACHED_PROCESS, nullptr, workingFolder);
}

}  // namespace platform
