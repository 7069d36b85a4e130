/*
 * Looks up the key named by the signature, then checks the signature over the message digest and
 * the one over the trusted comment, stopping at the first failure.
 */
#include "engine/signing/minisign_verify.h"

#include <algorithm>
#include <string>

namespace {

std::string_view AsText(const auto& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

SignatureCheck VerifyMinisign(std::span<const MinisignPublicKey> trusted, std::string_view message,
                              const MinisignSignature& signature) {
  // With duplicate key ids the first entry decides; later ones are not tried.
  const auto key = std::ranges::find(trusted, signature.keyId, &MinisignPublicKey::keyId);
  if (key == trusted.end()) return SignatureCheck::WrongKey;
  if (!signature.prehashed) return SignatureCheck::LegacyForm;
  if (!Ed25519Verify(key->key, AsText(Blake2b512(message)), signature.signature)) {
    return SignatureCheck::BadSignature;
  }
  // Must match the byte order used in signing: signature, then comment.
  const std::string signedComment =
      std::string(AsText(signature.signature)) + signature.trustedComment;
  if (!Ed25519Verify(key->key, signedComment, signature.globalSignature)) {
    return SignatureCheck::BadTrustedComment;
  }
  return SignatureCheck::Valid;
}
