#pragma once

// Starting a process on Windows, shared by process.cpp and update_script.cpp.

#include <windows.h>

#include <filesystem>
#include <string>

namespace platform {

// Runs `application` (a full path: no search) with the given command line in
// the working folder: no inherited handles, no console of ours
// (`creationFlags` says what it gets instead), in a process group of its
// own. `environment` is a CREATE_UNICODE_ENVIRONMENT block or nullptr (ours).
// Returns 0 or the layer's error number: ENOENT for a missing program or
// working folder, EACCES when it may not be run, ENOEXEC for no program.
int StartWindowsProcess(const std::filesystem::path& application, std::wstring commandLine,
                        DWORD creationFlags, const wchar_t* environment,
                        const std::filesystem::path& workingFolder);

}  // namespace platform
