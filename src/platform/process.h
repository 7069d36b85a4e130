#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Ends the process at once with the given exit code. Standard streams are
// flushed; no destructors or exit handlers run, as with an abrupt OS exit.
[[noreturn]] void ExitProcess(int code);

// The running executable's full path and the folder it lies in.
const std::filesystem::path& ExecutablePath();
std::filesystem::path ExecutableFolder();

int CurrentProcessId();

// Starts a program detached from this process (own session, no terminal,
// standard streams on /dev/null) in the given working folder. Returns false
// when it could not be started.
bool StartDetached(const std::vector<std::string>& argv,
                   const std::filesystem::path& workingFolder);

// Starts a program as StartDetached does, always for real, and says why it
// could not: 0 when it started, otherwise the system error code (ENOENT for a
// missing file, EACCES when it may not be run, ENOEXEC for no program, ...).
int StartProgram(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder);

// StartDetached hands its programs to the installed starter; tests install
// one that records instead of starting. An empty one restores the real one.
using ProgramStarter = std::function<bool(const std::vector<std::string>& argv,
                                          const std::filesystem::path& workingFolder)>;
ProgramStarter InstallProgramStarter(ProgramStarter starter);

// True while a test's starter is installed: a program started otherwise than
// through StartDetached (the Windows update script) is then handed to it.
bool ProgramStarterReplaced();

}  // namespace platform
