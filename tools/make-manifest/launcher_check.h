#pragma once

#include <filesystem>
#include <optional>

#include "engine/signing/minisign_files.h"

// Refuses to publish a launcher that would lock players out, by throwing
// platform::Exception with the reason:
// - it has no settings (players would self-update into "No settings" and
//   never update again), unless allowUnconfigured;
// - the release is signed (signingKey) but the launcher does not carry that
//   key's public half, or carries none;
// - the release is not signed but the launcher carries public keys, so it
//   would refuse every unsigned release.
void CheckPublishedLauncher(const std::filesystem::path& launcher, bool allowUnconfigured,
                            const std::optional<MinisignPublicKey>& signingKey);
