/*
 * Turns a failed Win32 call or HRESULT into a platform::Exception whose message begins with the
 * caller's name for the step.
 */
#include "window/win32/last_error.h"

#include <cstdio>
#include <string>

#include "platform/code_page.h"
#include "platform/exception.h"
#include "platform/windows/windows_error.h"

void ThrowLastError(std::string_view what) {
  // Read before any string is built, since other calls may overwrite the thread's last error.
  const DWORD error = GetLastError();
  throw platform::Exception(std::string(what) + ": " +
                            platform::Utf16ToUtf8(platform::WindowsErrorText(error)));
}

void ThrowResult(std::string_view what, HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof(code), "%08lX", static_cast<unsigned long>(result));
  throw platform::Exception(std::string(what) + " failed (0x" + code + ")");
}
