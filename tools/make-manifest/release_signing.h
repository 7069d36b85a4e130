#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/signing/minisign_sign.h"

// The signature file published beside files.xml.
inline constexpr const char* kSignatureName = "files.xml.minisig";

// An unencrypted minisign secret key file. Throws platform::Exception when it
// cannot be read or is not one.
MinisignSecretKey ReadSecretKey(const std::filesystem::path& file);

// The release number in the trusted comment of a published signature file;
// 0 when there is none or it cannot be read. A lost cache must never make the
// next release number smaller than one players have already accepted.
std::uint64_t PublishedRelease(const std::filesystem::path& signatureFile);

// The .minisig text for the manifest: trusted comment "release:<release>
// timestamp:<now>" and, with expiresDays, "expires:<now + days>".
std::string SignRelease(const MinisignSecretKey& key, const std::string& manifest,
                        std::uint64_t release, std::optional<unsigned> expiresDays);
