#pragma once

#include <windows.h>

#include <string_view>

// Raise platform::Exception for a step of the window's that cannot go on
// without what failed: "<what>: <the system's words for GetLastError()>",
// or for a COM-style result, "<what> failed (0x<result>)".
[[noreturn]] void ThrowLastError(std::string_view what);
[[noreturn]] void ThrowResult(std::string_view what, HRESULT result);
