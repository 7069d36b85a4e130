#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace skin {

// The image pack ends with the SHA-1 of its plain body, stored as it is; the
// same 20 bytes, repeated, scramble the body. The program needs no key.
using PackDigest = std::array<unsigned char, 20>;

PackDigest Sha1Of(std::string_view bytes);
// The SHA-1 of the bytes with the mask applied (ApplyPackMask), taken a
// block at a time: no plain copy of a whole body is made.
PackDigest UnmaskedSha1Of(std::string_view scrambled, const PackDigest& digest);

// XORs body byte i with digest byte i mod 20. Applied twice it gives the
// bytes back, so it both scrambles and unscrambles. A part of the body that
// starts at byte `at` of the whole is masked as in place.
void ApplyPackMask(std::string& body, const PackDigest& digest, std::size_t at = 0);

}  // namespace skin
