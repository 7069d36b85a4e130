/*
 * Reads, writes and creates minisign secret keys and signs messages with them. A secret key file
 * is a comment line followed by a base64 line of fixed layout, and the reader and the writer share
 * the constants below for it. A key signs with its seed; the public half is derived from that
 * seed. SignMinisign fills a MinisignSignature in two steps, the second signature covering the
 * first, and leaves the text layout to ComposeMinisignSignature.
 */
#include "engine/signing/minisign_sign.h"

#include <cstring>

#include "engine/signing/base64.h"
#include "platform/exception.h"

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
// "Ed" | KDF algorithm (2) | checksum algorithm "B2" | KDF salt (32) |
// opslimit (8) | memlimit (8) | key id (8) | seed (32) | public key (32) |
// checksum (32)
constexpr std::string_view kAlgorithm = "Ed";
// The length is given because a view built from the pointer alone would end at the first zero byte
// and be empty.
constexpr std::string_view kUnencrypted("\0\0", 2);
constexpr std::string_view kChecksumAlgorithm = "B2";
// 54; the seed then starts at 62, the public key at 94, and the whole key is 158 bytes.
constexpr std::size_t kKeyIdOffset = 2 + 2 + 2 + 32 + 8 + 8;
constexpr std::size_t kSeedOffset = kKeyIdOffset + 8;
constexpr std::size_t kPublicOffset = kSeedOffset + 32;
constexpr std::size_t kSecretKeySize = kPublicOffset + 32 + 32;

// Does no bounds check: from must hold at least offset + N bytes, which the size test in
// ParseMinisignSecretKey ensures.
template <std::size_t N>
void CopyBytes(std::array<std::uint8_t, N>& to, const std::string& from, std::size_t offset) {
  std::memcpy(to.data(), from.data() + offset, N);
}

// The view borrows the array, so a temporary may be passed only within one full expression.
template <std::size_t N>
std::string_view AsText(const std::array<std::uint8_t, N>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), N};
}

}  // namespace

std::optional<MinisignSecretKey> ParseMinisignSecretKey(std::string_view text, std::string& error) {
  const std::size_t lineEnd = text.find('\n');
  // Without a line break the line is empty and fails the size test below; npos + 1 would wrap to 0
  // and take the comment line for the key.
  std::string_view line = lineEnd == std::string_view::npos ? "" : text.substr(lineEnd + 1);
  line = line.substr(0, line.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::optional<std::string> bytes = Base64Decode(line);
  // The size is tested before compare and CopyBytes read at fixed offsets.
  if (!text.starts_with(kUntrustedPrefix) || !bytes || bytes->size() != kSecretKeySize ||
      !bytes->starts_with(kAlgorithm) || bytes->compare(4, 2, kChecksumAlgorithm) != 0) {
    error = "not a minisign secret key";
    return std::nullopt;
  }
  if (bytes->compare(2, 2, kUnencrypted) != 0) {
    error = "the secret key is encrypted; make-manifest reads keys written by minisign -G -W";
    return std::nullopt;
  }
  MinisignSecretKey key;
  CopyBytes(key.keyId, *bytes, kKeyIdOffset);
  CopyBytes(key.seed, *bytes, kSeedOffset);
  CopyBytes(key.publicKey, *bytes, kPublicOffset);
  if (Ed25519PublicKeyOf(key.seed) != key.publicKey) {
    error = "the secret key is damaged: its two halves do not belong together";
    return std::nullopt;
  }
  return key;
}

std::string ComposeMinisignSecretKey(const MinisignSecretKey& key) {
  std::string bytes(kAlgorithm);
  bytes += kUnencrypted;
  bytes += kChecksumAlgorithm;
  // Salt, opslimit and memlimit: 6 + 48 = 54, where the key id must start.
  bytes.append(32 + 8 + 8, '\0');
  bytes += AsText(key.keyId);
  bytes += AsText(key.seed);
  bytes += AsText(key.publicKey);
  bytes.append(32, '\0');
  return std::string(kUntrustedPrefix) + "minisign unencrypted secret key\n" + Base64Encode(bytes) +
         "\n";
}

MinisignSecretKey NewMinisignKey() {
  MinisignSecretKey key;
  FillRandom(key.keyId.data(), key.keyId.size());
  FillRandom(key.seed.data(), key.seed.size());
  key.publicKey = Ed25519PublicKeyOf(key.seed);
  return key;
}

MinisignPublicKey PublicHalf(const MinisignSecretKey& key) {
  return {key.keyId, key.publicKey};
}

std::string SignMinisign(const MinisignSecretKey& key, std::string_view message,
                         const std::string& trustedComment) {
  // A line break here would split the comment and upset the four-line signature file.
  LAUNCHER_ASSERT(trustedComment.find_first_of("\r\n") == std::string::npos);
  MinisignSignature signature;
  signature.prehashed = true;
  signature.keyId = key.keyId;
  signature.signature = Ed25519Sign(key.seed, AsText(Blake2b512(message)));
  signature.trustedComment = trustedComment;
  // Needs signature.signature to be filled already, since its bytes are the start of the signed
  // text.
  signature.globalSignature =
      Ed25519Sign(key.seed, std::string(AsText(signature.signature)) + trustedComment);
  return ComposeMinisignSignature(signature,
                                  "signature from minisign secret key " + KeyIdText(key.keyId));
}
