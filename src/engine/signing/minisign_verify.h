#pragma once

#include <span>
#include <string_view>

#include "engine/signing/minisign_files.h"

enum class SignatureCheck {
  Valid,
  WrongKey,           // signed by a key that is not among the trusted ones
  LegacyForm,         // "Ed": not accepted, only the prehashed "ED" form is
  BadSignature,       // the file's bytes are not what was signed
  BadTrustedComment,  // the trusted comment is not what was signed
};

// Checks a minisign signature of message against the trusted keys: the key
// id must name one of them, the signature must be Ed25519 by that key over
// the BLAKE2b-512 digest of the message, and the global signature Ed25519
// over the signature followed by the trusted comment. The legacy form is
// refused so that no one can fall back to a weaker check than the operator's
// tools produce.
SignatureCheck VerifyMinisign(std::span<const MinisignPublicKey> trusted, std::string_view message,
                              const MinisignSignature& signature);
