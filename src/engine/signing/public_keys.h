#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/signing/minisign_files.h"
#include "platform/resources.h"

// The RCDATA resource that holds the public keys a launcher accepts signed
// releases from: minisign public key lines ("RW..."), one per line. More than
// one key is what lets an operator rotate keys without locking anyone out.
// A launcher without this resource checks no signature.
inline constexpr char16_t kPublicKeyResourceName[] = u"PUBLICKEY";

// Keys separated by blanks or line breaks. Nothing when a word is not a key
// or there is none.
std::optional<std::vector<MinisignPublicKey>> ParsePublicKeyList(std::string_view text);
// One line per key.
std::string ComposePublicKeyList(const std::vector<MinisignPublicKey>& keys);

// The text of the archive's public key resource; nothing when there is none.
std::optional<std::string> ReadPublicKeyResource(const platform::ResourceArchive& archive);
