/*
 * Reads and writes the text forms of minisign public keys and signatures, turning them into
 * fixed-size records and back. Text is split into line views, the base64 lines are decoded, and
 * the decoded size and two-letter algorithm tag are checked before bytes are copied out by offset.
 * Input that does not fit the layout yields nothing, never a partly filled record. No signature is
 * verified here; the values are only carried.
 */
#include "engine/signing/minisign_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/signing/base64.h"

#include "platform/hex.h"

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kKeyAlgorithm = "Ed";
// The two signature tags differ only in the case of the second letter, so comparisons must stay
// case-sensitive.
constexpr std::string_view kPrehashed = "ED";
constexpr std::string_view kLegacy = "Ed";

// Tag, key id and key: 42 bytes, or 56 base64 characters.
constexpr std::size_t kPublicKeySize = 2 + 8 + 32;
// Tag, key id and signature: 74 bytes, or 100 base64 characters with padding.
constexpr std::size_t kSignatureSize = 2 + 8 + 64;

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The lines of a text, each without its LF or CR LF; a final line break ends
// the last line instead of starting an empty one.
std::vector<std::string_view> Lines(std::string_view text) {
  // The views point into the text, which has to outlive them. An empty line in the middle is kept
  // as an empty view.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

template <std::size_t N>
void CopyBytes(std::array<std::uint8_t, N>& to, const std::string& from, std::size_t offset) {
  // Nothing checks the range here: callers make sure that the source holds offset + N bytes.
  std::memcpy(to.data(), from.data() + offset, N);
}

template <std::size_t N>
void AppendBytes(std::string& to, const std::array<std::uint8_t, N>& from) {
  to.append(reinterpret_cast<const char*>(from.data()), N);
}

}  // namespace

std::optional<MinisignPublicKey> ParseMinisignPublicKey(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(Trimmed(text));
  std::string_view line;
  if (lines.size() == 1) {
    line = lines[0];
  } else if (lines.size() == 2 && lines[0].starts_with(kUntrustedPrefix)) {
    // Trimming the whole text does not reach blanks at the start of the second line, which the
    // decoder would refuse.
    line = Trimmed(lines[1]);
  } else {
    return std::nullopt;
  }
  const std::optional<std::string> bytes = Base64Decode(line);
  if (!bytes || bytes->size() != kPublicKeySize || !bytes->starts_with(kKeyAlgorithm)) {
    return std::nullopt;
  }
  MinisignPublicKey key;
  CopyBytes(key.keyId, *bytes, 2);
  // The key follows 2 tag bytes and 8 id bytes.
  CopyBytes(key.key, *bytes, 10);
  return key;
}

std::string MinisignPublicKeyLine(const MinisignPublicKey& key) {
  std::string bytes(kKeyAlgorithm);
  AppendBytes(bytes, key.keyId);
  AppendBytes(bytes, key.key);
  return Base64Encode(bytes);
}

std::string MinisignPublicKeyFile(const MinisignPublicKey& key) {
  return std::string(kUntrustedPrefix) + "minisign public key " + KeyIdText(key.keyId) + "\n" +
         MinisignPublicKeyLine(key) + "\n";
}

std::string KeyIdText(const MinisignKeyId& keyId) {
  // The id is stored little-endian and shown most significant byte first.
  MinisignKeyId shown = keyId;
  // Stored bytes 01 02 03 04 05 06 07 08 are shown as 0807060504030201.
  std::ranges::reverse(shown);
  return platform::HexText(shown, platform::LetterCase::Upper);
}

std::optional<MinisignSignature> ParseMinisignSignature(std::string_view text) {
  // Unlike a public key, this text is not trimmed: a blank line before or after the four makes the
  // count wrong and the signature is refused.
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    return std::nullopt;
  }
  const std::optional<std::string> signatureBytes = Base64Decode(lines[1]);
  const std::optional<std::string> globalBytes = Base64Decode(lines[3]);
  if (!signatureBytes || signatureBytes->size() != kSignatureSize || !globalBytes ||
      globalBytes->size() != sizeof(Ed25519Signature)) {
    return std::nullopt;
  }
  MinisignSignature signature;
  const std::string_view algorithm = std::string_view(*signatureBytes).substr(0, 2);
  if (algorithm == kPrehashed) {
    signature.prehashed = true;
  } else if (algorithm == kLegacy) {
    signature.prehashed = false;
  } else {
    return std::nullopt;
  }
  CopyBytes(signature.keyId, *signatureBytes, 2);
  CopyBytes(signature.signature, *signatureBytes, 10);
  // Kept without prefix and line ending, so that composing the signature again gives back the same
  // line.
  signature.trustedComment = lines[2].substr(kTrustedPrefix.size());
  CopyBytes(signature.globalSignature, *globalBytes, 0);
  return signature;
}

std::string ComposeMinisignSignature(const MinisignSignature& signature,
                                     std::string_view untrustedComment) {
  // Neither comment may contain a line break: it would add a line, and the parser accepts exactly
  // four.
  std::string bytes(signature.prehashed ? kPrehashed : kLegacy);
  AppendBytes(bytes, signature.keyId);
  AppendBytes(bytes, signature.signature);
  std::string global;
  AppendBytes(global, signature.globalSignature);
  return std::string(kUntrustedPrefix) + std::string(untrustedComment) + "\n" +
         Base64Encode(bytes) + "\n" + std::string(kTrustedPrefix) + signature.trustedComment +
         "\n" + Base64Encode(global) + "\n";
}
