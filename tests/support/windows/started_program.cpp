/*
 * Starts a program that writes its output and errors to files, and lets a test wait for it or kill
 * it. The object holds the process handle until its destructor. The first Wait stores the exit
 * code, and later calls return the stored one.
 */
#include "support/started_program.h"

#include <windows.h>

#include <stdexcept>

#include "support/windows/command_line.h"

namespace {

// The exit code Kill gives the process, which Wait tells as killed.
constexpr UINT kKilled = 0xDEAD;

HANDLE InheritedFile(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // An existing file is emptied. The sharing mode lets a test open the file for reading while the
  // program still writes to it.
  return CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

StartedProgram::StartedProgram(const std::vector<std::string>& argv,
                               const std::filesystem::path& out, const std::filesystem::path& err) {
  std::wstring line = CommandLine(argv);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = InheritedFile(out);
  startup.hStdError = InheritedFile(err);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  // The child has inherited its own handles, so these are closed whether or not the start worked.
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  if (!started) throw std::runtime_error("cannot start " + argv.at(0));
  CloseHandle(process.hThread);
  handle_ = reinterpret_cast<std::intptr_t>(process.hProcess);
}

StartedProgram::~StartedProgram() {
  if (!ended_) {
    // TerminateProcess only begins the ending, so Wait follows to make sure the process is gone
    // and its files are released.
    Kill();
    Wait();
  }
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void StartedProgram::Kill() {
  TerminateProcess(reinterpret_cast<HANDLE>(handle_), kKilled);
}

int StartedProgram::Wait() {
  if (ended_) return exitCode_;
  const auto process = reinterpret_cast<HANDLE>(handle_);
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  ended_ = true;
  // A killed process is reported as -1; any other exit code is passed on as a signed number.
  exitCode_ = code == kKilled ? -1 : static_cast<int>(code);
  return exitCode_;
}
