/*
 * Treats ANSI text as UTF-8 by forwarding to the UTF-8 conversions.
 */
#include "platform/code_page.h"

namespace platform {

std::string ToAnsi(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

std::u16string FromAnsi(std::string_view bytes) {
  return Utf8ToUtf16(bytes);
}

}  // namespace platform
