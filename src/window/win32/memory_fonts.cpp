#include "window/win32/memory_fonts.h"

#include <windows.h>

bool RegisterMemoryFont(std::string_view fontFileBytes) {
  DWORD faces = 0;
  // The system copies the bytes; the handle would only serve to remove the
  // faces before the process ends, which the launcher never does.
  return AddFontMemResourceEx(const_cast<char*>(fontFileBytes.data()),
                              static_cast<DWORD>(fontFileBytes.size()), nullptr,
                              &faces) != nullptr &&
         faces > 0;
}
