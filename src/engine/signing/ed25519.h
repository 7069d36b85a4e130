#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Ed25519 signatures and the BLAKE2b-512 digest, as OpenSSL computes them.
// OpenSSL's headers stay in the .cpp.

using Ed25519PublicKey = std::array<std::uint8_t, 32>;
using Ed25519Seed = std::array<std::uint8_t, 32>;  // the secret half
using Ed25519Signature = std::array<std::uint8_t, 64>;
using Blake2b512Digest = std::array<std::uint8_t, 64>;

// True only for a valid signature of the message by that key.
bool Ed25519Verify(const Ed25519PublicKey& key, std::string_view message,
                   const Ed25519Signature& signature);

// The signing side (the operator's tools). Failures of the crypto library are
// internal impossibilities and raise platform::AssertionFailure.
Ed25519Signature Ed25519Sign(const Ed25519Seed& seed, std::string_view message);
Ed25519PublicKey Ed25519PublicKeyOf(const Ed25519Seed& seed);

Blake2b512Digest Blake2b512(std::string_view bytes);

// Bytes from the system's cryptographically secure generator.
void FillRandom(std::uint8_t* bytes, std::size_t count);
