/*
 * Builds the sink that shows the platform layer's messages as Windows message boxes, choosing the
 * box's style from the icon and the calling thread.
 */
#include "window/win32/message_box.h"

#include <windows.h>

#include <string>

namespace {

UINT IconStyle(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::None:
      return 0;
    case platform::MessageIcon::Error:
      return MB_ICONERROR;
    case platform::MessageIcon::Warning:
      return MB_ICONWARNING;
    case platform::MessageIcon::Information:
      return MB_ICONINFORMATION;
  }
  return 0;
}

// wchar_t has 16 bits on Windows, so the UTF-16 units carry over one for one, surrogate pairs
// included.
std::wstring Wide(const std::u16string& text) {
  return {text.begin(), text.end()};
}

}  // namespace

platform::MessageSink Win32MessageSink() {
  // Taken here, not inside the lambda, where it would always equal the caller's own thread.
  const DWORD windowThread = GetCurrentThreadId();
  return [windowThread](const std::u16string& text, const std::u16string& caption,
                        platform::MessageIcon icon) {
    UINT style = MB_OK | IconStyle(icon);
    if (GetCurrentThreadId() == windowThread) style |= MB_TASKMODAL;
    MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(), style);
  };
}
