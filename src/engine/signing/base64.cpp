/*
 * Converts between bytes and one-line base64 through OpenSSL's block functions, with the decoder
 * proving its result by encoding it again.
 */
#include "engine/signing/base64.h"

#include <openssl/evp.h>

#include <vector>

std::string Base64Encode(std::string_view bytes) {
  // Four characters for each group of up to three bytes, plus the zero byte EVP_EncodeBlock
  // appends: 4 bytes need 4 * 2 + 1 = 9.
  std::vector<unsigned char> text(4 * ((bytes.size() + 2) / 3) + 1);
  const int length =
      EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int>(bytes.size()));
  return {reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(length)};
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> bytes(text.size() / 4 * 3);
  const int length =
      EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes and skips surrounding
  // blanks; only the text that encoding the result gives back is accepted.
  auto size = static_cast<std::size_t>(length);
  // TQ== comes back as 3 bytes, of which 1 is real.
  if (text.ends_with("==")) {
    size -= 2;
  } else if (text.ends_with('=')) {
    size -= 1;
  }
  std::string decoded(reinterpret_cast<const char*>(bytes.data()), size);
  // TR== also decodes to the byte M, but M encodes as TQ==, so that spelling is refused.
  if (Base64Encode(decoded) != text) return std::nullopt;
  return decoded;
}
