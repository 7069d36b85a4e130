#include <windows.h>

#include <climits>

#include "platform/code_page.h"

namespace platform {

// The ANSI code page (CP_ACP). A character it lacks becomes the code page's
// default character ("?"); bytes that are no character in it become U+FFFD
// (or the code page's own choice), as MultiByteToWideChar decodes them.
// Texts longer than an int can count are converted in pieces.

std::string ToAnsi(std::u16string_view text) {
  std::string out;
  constexpr std::size_t kPiece = INT_MAX / 4;
  while (!text.empty()) {
    std::size_t length = text.size() < kPiece ? text.size() : kPiece;
    // Never split a surrogate pair between two pieces.
    if (length < text.size() && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    if (size > 0) {
      const std::size_t at = out.size();
      out.resize(at + static_cast<std::size_t>(size));
      WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), out.data() + at, size, nullptr,
                          nullptr);
    }
    text.remove_prefix(length);
  }
  return out;
}

std::u16string FromAnsi(std::string_view bytes) {
  std::u16string out;
  constexpr std::size_t kPiece = INT_MAX / 4;
  while (!bytes.empty()) {
    std::size_t length = bytes.size() < kPiece ? bytes.size() : kPiece;
    // A double-byte code page's lead byte stays with its trail byte.
    while (length < bytes.size() && length > 0 &&
           IsDBCSLeadByte(static_cast<BYTE>(bytes[length - 1])) != 0) {
      --length;
    }
    if (length == 0) length = bytes.size() < kPiece ? bytes.size() : kPiece;
    const int size =
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(length), nullptr, 0);
    if (size > 0) {
      const std::size_t at = out.size();
      out.resize(at + static_cast<std::size_t>(size));
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(length),
                          reinterpret_cast<wchar_t*>(out.data() + at), size);
    }
    bytes.remove_prefix(length);
  }
  return out;
}

}  // namespace platform
