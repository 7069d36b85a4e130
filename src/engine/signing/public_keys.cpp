/*
 * Converts between a text of public key lines and a list of keys, and fetches that text from a
 * resource archive.
 */
#include "engine/signing/public_keys.h"

std::optional<std::vector<MinisignPublicKey>> ParsePublicKeyList(std::string_view text) {
  std::vector<MinisignPublicKey> keys;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    // Only blanks are left, as after a final line break; the keys read so far stand.
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::size_t end = text.find_first_of(" \t\r\n");
    const std::optional<MinisignPublicKey> key = ParseMinisignPublicKey(text.substr(0, end));
    // One bad word rejects the whole list, so a damaged key is not silently dropped.
    if (!key) return std::nullopt;
    keys.push_back(*key);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  }
  if (keys.empty()) return std::nullopt;
  return keys;
}

std::string ComposePublicKeyList(const std::vector<MinisignPublicKey>& keys) {
  std::string text;
  for (const MinisignPublicKey& key : keys) text += MinisignPublicKeyLine(key) + "\n";
  return text;
}

std::optional<std::string> ReadPublicKeyResource(const platform::ResourceArchive& archive) {
  const std::optional<std::string_view> text =
      archive.Find(platform::ResourceType::RcData, std::u16string(kPublicKeyResourceName));
  if (!text) return std::nullopt;
  return std::string(*text);
}
