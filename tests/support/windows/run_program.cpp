/*
 * Runs a program to its end and returns its exit code with everything it printed. A name ending in
 * .exe is started here with pipes for its output; any other goes to the broker, with paths
 * converted in both directions. BuiltProgram fits this split: it gives the .exe when that exists
 * and otherwise the host tool's path without the ending.
 */
#include "support/run_program.h"

#include <windows.h>

#include <mutex>
#include <stdexcept>
#include <thread>

#include "support/windows/command_line.h"
#include "support/windows/host_broker.h"
#include "support/windows/host_paths.h"

namespace {

// A pipe whose write end the child inherits; the read end stays here.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

Pipe InheritedPipe() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Pipe pipe;
  // CreatePipe makes both ends inheritable, so the read end is taken out of inheritance again.
  if (!CreatePipe(&pipe.read, &pipe.write, &inherit, 0) ||
      !SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  return pipe;
}

// Takes over the handle and closes it at the end. ReadFile fails once the last write end is closed
// and the pipe is empty, which is the normal way out of the loop.
void ReadToEnd(HANDLE pipe, std::string& sink) {
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) sink.append(buffer, n);
  CloseHandle(pipe);
}

ProgramResult RunWindowsProgram(const std::vector<std::string>& argv,
                                const std::filesystem::path& workingFolder) {
  // CreateProcessW may write into its command line, so this has to be a modifiable string.
  std::wstring line = CommandLine(argv);
  const HANDLE null = [] {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // A child that reads its input meets the end of file at once instead of waiting for a console.
    return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
  }();
  PROCESS_INFORMATION process{};
  Pipe out;
  Pipe err;
  {
    // Every inheritable handle goes to the child started meanwhile: one start
    // at a time, so that no child keeps another's pipe open.
    static std::mutex starting;
    const std::lock_guard guard(starting);
    out = InheritedPipe();
    err = InheritedPipe();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null;
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;
    const std::wstring folder = workingFolder.wstring();
    const BOOL started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    // The child has its own copies by now. If these write ends stayed open here, the reads below
    // would never see the end of the output.
    CloseHandle(out.write);
    CloseHandle(err.write);
    CloseHandle(null);
    if (!started) {
      CloseHandle(out.read);
      CloseHandle(err.read);
      throw std::runtime_error("cannot start " + argv.at(0) + " (error " +
                               std::to_string(GetLastError()) + ")");
    }
  }
  // Both pipes are read at once, so that a child filling one never waits
  // for the other to be read.
  ProgramResult result;
  // This thread alone writes result.err until the join. std::ref is needed because std::thread
  // would otherwise copy the string.
  std::thread errors(ReadToEnd, err.read, std::ref(result.err));
  ReadToEnd(out.read, result.out);
  errors.join();
  // A program can close its outputs before it ends, so the end of both pipes is not enough: the
  // exit code is final only after this wait.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.exitCode = static_cast<int>(code);
  return result;
}

ProgramResult RunHostProgram(const std::vector<std::string>& argv,
                             const std::filesystem::path& workingFolder) {
  // The request is the action, the working folder (an empty string for none) and then the
  // arguments. The reply holds the exit code, the output and the error output, in that order.
  std::vector<std::string> request = {"run",
                                      workingFolder.empty() ? "" : ToHostPath(workingFolder)};
  for (std::string& argument : ToHostArguments(argv)) request.push_back(std::move(argument));
  const std::vector<std::string> reply = AskBroker(request);
  return {std::stoi(reply.at(0)), ToWindowsOutput(reply.at(1)), ToWindowsOutput(reply.at(2))};
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::filesystem::path& workingFolder) {
  // An empty argv throws here, before either way of starting is tried.
  return argv.at(0).ends_with(".exe") ? RunWindowsProgram(argv, workingFolder)
                                      : RunHostProgram(argv, workingFolder);
}

std::string BuiltProgram(const std::string& name) {
  std::filesystem::path program =
      std::filesystem::path(LAUNCHER_BINARY_DIR) / "bin" / (name + ".exe");
  if (std::filesystem::exists(program)) return program.make_preferred().string();
  return LAUNCHER_HOST_TOOLS_DIR "/" + name;
}
