#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/manifest/manifest.h"
#include "engine/signing/minisign_files.h"

// What a launcher with public keys decides about a fetched files.xml.
struct ReleaseVerdict {
  std::optional<std::uint64_t> release;  // set when the release is accepted
  std::string problem;                   // why it was refused, for the user
  // A signature by an accepted key, but over other bytes: most likely the
  // signature of the release published just before or after this files.xml
  // (the two files were fetched on either side of a publication).
  bool otherBytes = false;
};

// signatureText is the body of files.xml.minisig, nothing when it could not
// be fetched. A release is accepted when the signature and the trusted
// comment's signature are valid by one of the keys, the trusted comment
// names a release no older than acceptedRelease, and its expiry (if any) is
// still ahead of now (Unix seconds).
ReleaseVerdict CheckSignedRelease(std::span<const MinisignPublicKey> keys,
                                  std::string_view manifest,
                                  const std::optional<std::string>& signatureText,
                                  std::uint64_t acceptedRelease, std::int64_t now);

// A signed release must name a SHA-256 for every file: the path of the first
// entry (the self entry first) that has none.
std::optional<std::u16string> EntryWithoutSha256(const ManifestSet& manifest, const File& self);
