/*
 * Prepares a received body for the XML parser in two passes: a leading byte-order mark picks the
 * decoding, then one scan makes the line breaks uniform. Decoding comes first because a UTF-16
 * line break is wider than one byte, so the scan could not handle it in the raw body.
 */
#include "engine/manifest/manifest_body.h"

#include "platform/code_page.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
constexpr char16_t kReplacement = 0xFFFD;

// A final odd byte cannot be a code unit; it becomes U+FFFD like any other
// undecodable input. Unpaired surrogates become U+FFFD on re-encoding.
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2 + 1);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    // The bytes 41 00 after an FF FE mark give (0x00 << 8) | 0x41, which is U+0041.
    text.push_back(
        static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
  }
  if (bytes.size() % 2 != 0) text.push_back(kReplacement);
  return text;
}

// The three marks differ in their first byte, so the order of the tests does not matter.
std::string InCodePage(std::string_view body) {
  if (body.starts_with(kUtf8Mark)) {
    return platform::ToAnsi(platform::Utf8ToUtf16(body.substr(kUtf8Mark.size())));
  }
  if (body.starts_with(kUtf16LittleEndianMark)) {
    return platform::ToAnsi(DecodeUtf16(body.substr(kUtf16LittleEndianMark.size()), false));
  }
  if (body.starts_with(kUtf16BigEndianMark)) {
    return platform::ToAnsi(DecodeUtf16(body.substr(kUtf16BigEndianMark.size()), true));
  }
  return std::string(body);
}

}  // namespace

std::string ManifestText(std::string_view body) {
  const std::string text = InCodePage(body);
  std::string lines;
  lines.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines.push_back('\n');
      // Skipping the LF of a CR LF pair keeps it one break: "a\r\n\rb" becomes "a\n\nb", and the
      // last line then gets its own LF.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines.push_back(text[i]);
    }
  }
  if (!lines.empty() && lines.back() != '\n') lines.push_back('\n');
  return lines;
}
