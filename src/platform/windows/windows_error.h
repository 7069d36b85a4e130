#pragma once

// The layer's error numbers on Windows: errno values where the callers name
// one (ENOENT, EISDIR, EWOULDBLOCK...), the layer's own (root_folder.h), and
// any other Windows error kept whole, so that its own words can be shown.

#include <windows.h>

#include <string>

namespace platform {

// Windows errors with no errno counterpart are kWindowsErrorBase - code.
inline constexpr int kWindowsErrorBase = -0x10000;

// The layer's number for a Windows error (GetLastError()).
int ErrorFromWindows(DWORD error);

// The same for an NTSTATUS of the native API.
int ErrorFromNtStatus(long status);

// The same for a COM result: a Windows error inside it as that error, out
// of memory as ENOMEM, any other failure as EIO.
int ErrorFromHresult(HRESULT result);

// The system's words for a Windows error, without the trailing line break.
std::u16string WindowsErrorText(DWORD error);

}  // namespace platform
