/*
 * Converts in full first and measures the result, because the limit counts units of the target
 * encoding.
 */
#include "engine/manifest/text_conversion.h"

#include "platform/code_page.h"
#include "platform/message_box.h"

namespace {

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool IsContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

void WarnTooLong(std::u16string_view text) {
  std::u16string message = u"Too long: \"";
  message += text;
  message += u'"';
  platform::ShowMessage(message, u"Warning", platform::MessageIcon::Warning);
}

}  // namespace

std::u16string FromUtf8(std::string_view utf8) {
  std::u16string text = platform::Utf8ToUtf16(utf8);
  if (text.size() < kMaxConvertedLength) return text;
  WarnTooLong(platform::FromAnsi(utf8));
  std::size_t keep = kMaxConvertedLength;
  // Text of exactly the limit has no unit at keep, so the size is tested before that unit is read.
  if (keep < text.size() && IsHighSurrogate(text[keep - 1]) && IsLowSurrogate(text[keep])) --keep;
  text.resize(keep);
  return text;
}

std::string ToUtf8(std::u16string_view text) {
  std::string utf8 = platform::Utf16ToUtf8(text);
  if (utf8.size() < kMaxConvertedLength) return utf8;
  WarnTooLong(text);
  // If a three-byte character starts at byte 4093, bytes 4095 and 4094 are continuation bytes, so
  // keep steps back to 4093 and the whole character is dropped.
  std::size_t keep = kMaxConvertedLength;
  while (keep > 0 && keep < utf8.size() && IsContinuationByte(utf8[keep])) --keep;
  utf8.resize(keep);
  return utf8;
}
