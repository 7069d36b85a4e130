// Windows only: update.bat run for real by cmd.exe, and the command line of
// StartProgram read back by the system's own splitter.
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/code_page.h"
#include "platform/command_line_quoting.h"
#include "platform/process.h"
#include "platform/update_script.h"

namespace {

// Copies of this test program stand in for the launchers. A copy started
// with LAUNCHER_TEST_ROLE in its environment plays its part before any test
// runs and ends: "old" runs a few seconds, as a launcher that is slow to
// close, then leaves "old-ended" in its working folder; "new" leaves
// "started" there at once. The script passes the environment on to the
// launcher it starts.
const bool playedARole = [] {
  wchar_t role[16] = {};
  const DWORD length = GetEnvironmentVariableW(L"LAUNCHER_TEST_ROLE", role, 16);
  if (length == 0 || length >= 16) return false;
  const std::wstring which(role, length);
  if (which == L"old") {
    Sleep(5000);
    std::ofstream("old-ended").put('x');
  } else if (which == L"new") {
    std::ofstream("started").put('x');
  } else {
    return false;
  }
  ::ExitProcess(0);
}();

std::filesystem::path Utf8Path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct Folder {
  std::filesystem::path path;
  Folder() {
    path = std::filesystem::temp_directory_path() /
           ("update-bat-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount64()));
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// Starts a copy of this program as the old launcher; returns its process id.
DWORD StartOldLauncher(const std::filesystem::path& program, const std::filesystem::path& folder) {
  SetEnvironmentVariableW(L"LAUNCHER_TEST_ROLE", L"old");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line = L"\"" + program.wstring() + L"\"";
  const BOOL started =
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                     nullptr, folder.c_str(), &startup, &process);
  SetEnvironmentVariableW(L"LAUNCHER_TEST_ROLE", nullptr);
  if (started == 0) return 0;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return process.dwProcessId;
}

bool WaitFor(const std::filesystem::path& file, std::chrono::seconds most) {
  const auto end = std::chrono::steady_clock::now() + most;
  while (!std::filesystem::exists(file)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// The old launcher runs from the file the new one replaces, with a name that
// holds what cmd.exe would otherwise take for syntax.
void SwapUnder(const std::string& name) {
  Folder folder;
  const std::filesystem::path launcher = folder.path / Utf8Path(name);
  const std::filesystem::path replacement = folder.path / Utf8Path(name + ".new");
  std::filesystem::copy_file(platform::ExecutablePath(), launcher);
  std::filesystem::copy_file(platform::ExecutablePath(), replacement);
  // The new launcher is told apart by its size: bytes after the end of an
  // executable change nothing in it.
  std::ofstream(replacement, std::ios::app | std::ios::binary) << "new launcher";
  const auto newSize = std::filesystem::file_size(replacement);

  const DWORD old = StartOldLauncher(launcher, folder.path);
  ASSERT_NE(old, 0u);
  platform::UpdateScriptPlan plan;
  plan.processId = static_cast<int>(old);
  plan.runningFileName = name;
  plan.launcher = Utf8Path(name);
  plan.replacementExists = true;
  std::ofstream(folder.path / "update.bat", std::ios::binary)
      << platform::ComposeUpdateScript(plan);
  SetEnvironmentVariableW(L"LAUNCHER_TEST_ROLE", L"new");
  const bool ran = platform::RunUpdateScript(folder.path / "update.bat", folder.path);
  SetEnvironmentVariableW(L"LAUNCHER_TEST_ROLE", nullptr);
  ASSERT_TRUE(ran);

  // While the old launcher runs, it keeps its file and the new one waits.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_FALSE(std::filesystem::exists(folder.path / "old-ended"));
  EXPECT_FALSE(std::filesystem::exists(folder.path / "started"));
  EXPECT_NE(std::filesystem::file_size(launcher), newSize);
  EXPECT_TRUE(std::filesystem::exists(replacement));

  // Once it has ended, the new one takes its place and is started.
  ASSERT_TRUE(WaitFor(folder.path / "started", std::chrono::seconds(40)));
  EXPECT_TRUE(std::filesystem::exists(folder.path / "old-ended"));
  EXPECT_EQ(std::filesystem::file_size(launcher), newSize);
  EXPECT_FALSE(std::filesystem::exists(replacement));
  // The script deletes itself last.
  for (int i = 0; i < 50 && std::filesystem::exists(folder.path / "update.bat"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path / "update.bat"));
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the new launcher ends
}

TEST(UpdateBatWindows, SwapsOnceTheLauncherHasEndedAndStartsTheNewOne) {
  SwapUnder("100% sure & (x) ^ !OS! %OS% launcher.exe");
}

TEST(UpdateBatWindows, NonAsciiNames) {
  // Wine 8's cmd reads batch files in the OEM code page whatever chcp says.
  if (RunningUnderWine()) GTEST_SKIP() << "Wine's cmd ignores chcp 65001 for batch files";
  SwapUnder(
      "\xc3\x9c"
      "ber \xd9\x84\xd8\xb9\xd8\xa8\xd8\xa9 launcher.exe");
}

// The quoting of command_line_quoting.h as the system's own splitter reads it.
TEST(CommandLineWindows, CommandLineToArgvWReadsTheArgumentsBack) {
  const std::vector<std::string> argv = {"C:\\Program Files\\Game\\game.exe",
                                         "",
                                         "two words",
                                         "say \"hi\"",
                                         "C:\\a b\\",
                                         "back\\\"slash",
                                         "\\\\\"",
                                         "trailing\\",
                                         "%PATH% & ^ | < > !",
                                         "\xc3\x9c"
                                         "ber"};
  const std::u16string line = platform::Utf8ToUtf16(*platform::ComposeCommandLine(argv));
  int count = 0;
  wchar_t** const read = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &count);
  ASSERT_NE(read, nullptr);
  std::vector<std::string> back;
  for (int i = 0; i < count; ++i) {
    back.push_back(platform::Utf16ToUtf8(reinterpret_cast<const char16_t*>(read[i])));
  }
  LocalFree(read);
  EXPECT_EQ(back, argv);
}

TEST(ProcessWindows, StartProgramSaysWhyItCouldNot) {
  Folder folder;
  EXPECT_EQ(platform::StartProgram({(folder.path / "missing.exe").string()}, folder.path), ENOENT);
  std::ofstream(folder.path / "text.exe") << "not a program";
  EXPECT_EQ(platform::StartProgram({(folder.path / "text.exe").string()}, folder.path), ENOEXEC);
  EXPECT_EQ(platform::StartProgram({}, folder.path), EINVAL);
}

}  // namespace
