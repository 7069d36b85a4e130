#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/signing/minisign_files.h"

// The operator's side of minisign: secret keys and signing.

struct MinisignSecretKey {
  MinisignKeyId keyId{};
  Ed25519Seed seed{};
  Ed25519PublicKey publicKey{};
};

// A secret key file as `minisign -G -W` writes it (unencrypted). Nothing,
// with the reason in `error`, for an encrypted key (its password would be
// needed), a damaged file, or a key whose stored public half is not the one
// its secret half gives.
std::optional<MinisignSecretKey> ParseMinisignSecretKey(std::string_view text, std::string& error);
// The text of an unencrypted secret key file, byte for byte as `minisign -G
// -W` lays it out (KDF fields and checksum zero).
std::string ComposeMinisignSecretKey(const MinisignSecretKey& key);

// A new key pair with a random key id.
MinisignSecretKey NewMinisignKey();
MinisignPublicKey PublicHalf(const MinisignSecretKey& key);

// The .minisig text for message: the prehashed ("ED") signature and the
// global signature over it and the trusted comment, which must be one line.
std::string SignMinisign(const MinisignSecretKey& key, std::string_view message,
                         const std::string& trustedComment);
