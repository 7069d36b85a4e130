#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/signing/ed25519.h"

// minisign's public key and signature files. Binary parts are base64 on one
// line; the key id is 8 bytes that minisign shows as a little-endian 64-bit
// number in upper-case hexadecimal.

using MinisignKeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  MinisignKeyId keyId{};
  Ed25519PublicKey key{};
};

struct MinisignSignature {
  // "ED": Ed25519 over the BLAKE2b-512 digest of the file; "Ed" (false): the
  // legacy form, Ed25519 over the file's bytes.
  bool prehashed = true;
  MinisignKeyId keyId{};
  Ed25519Signature signature{};
  std::string trustedComment;  // the text after "trusted comment: "
  // Ed25519 over signature || trustedComment.
  Ed25519Signature globalSignature{};
};

// A public key given as its base64 line ("RW...") or as the text of a .pub
// file (an "untrusted comment:" line, then that line). Surrounding blanks and
// a final line break are ignored.
std::optional<MinisignPublicKey> ParseMinisignPublicKey(std::string_view text);
// The base64 line ("RW...", 56 characters).
std::string MinisignPublicKeyLine(const MinisignPublicKey& key);
// The two lines of a .pub file.
std::string MinisignPublicKeyFile(const MinisignPublicKey& key);

std::string KeyIdText(const MinisignKeyId& keyId);

// The four lines of a .minisig file (LF or CR LF line ends, the last one
// optional). Nothing when the text is not one.
std::optional<MinisignSignature> ParseMinisignSignature(std::string_view text);
std::string ComposeMinisignSignature(const MinisignSignature& signature,
                                     std::string_view untrustedComment);
