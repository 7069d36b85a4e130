/*
 * Compares what is embedded in the launcher with how the release is about to be signed. The
 * settings are checked first, then the key list against the signing key; the first mismatch
 * throws, and a normal return means the launcher may be published. An unsigned release passes just
 * when the launcher has no key resource.
 */
#include "launcher_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/signing/public_keys.h"
#include "platform/exception.h"
#include "platform/resources.h"
#include "window/settings_resource.h"
#include "window/settings_texts.h"

namespace {

// A settings resource that is there but does not parse counts as no settings.
bool HasSettings(const platform::ResourceArchive& archive) {
  const std::optional<std::string_view> bytes =
      archive.Find(platform::ResourceType::RcData, kSettingsResourceId);
  return bytes && ParseSettingsResource(*bytes).has_value();
}

std::string KeyIds(const std::vector<MinisignPublicKey>& keys) {
  std::string list;
  for (const MinisignPublicKey& key : keys)
    list += (list.empty() ? "" : ", ") + KeyIdText(key.keyId);
  return list;
}

}  // namespace

void CheckPublishedLauncher(const std::filesystem::path& launcher, bool allowUnconfigured,
                            const std::optional<MinisignPublicKey>& signingKey) {
  const std::string name = launcher.string();
  const platform::ResourceArchive archive = platform::ResourceArchive::ReadFrom(launcher);
  if (!allowUnconfigured && !HasSettings(archive)) {
    throw platform::Exception(
        "the launcher " + name +
        " has no settings: players would update into a launcher that cannot start. Configure it "
        "with tollbrook set, or give --allow-unconfigured");
  }
  const std::optional<std::string> keyText = ReadPublicKeyResource(archive);
  if (!keyText) {
    // Neither side uses signatures, so they agree.
    if (!signingKey) return;
    throw platform::Exception("the launcher " + name +
                              " carries no public key, so it would check no signature. Write "
                              "the key's public half into it with tollbrook set --public-key");
  }
  // Parsed before the signing key is looked at: a damaged key resource is refused for signed and
  // unsigned releases alike, and is not taken for a missing one.
  const std::optional<std::vector<MinisignPublicKey>> keys = ParsePublicKeyList(*keyText);
  if (!keys) throw platform::Exception("the launcher " + name + " carries a damaged public key");
  if (!signingKey) {
    throw platform::Exception("the launcher " + name + " accepts only releases signed with " +
                              KeyIds(*keys) + ": sign the release with --sign");
  }
  // One match in the list is enough: a launcher that carries keys A and B passes with a release
  // signed by B. The key itself is compared too, because an equal id alone does not prove the same
  // key.
  const bool carried = std::ranges::any_of(*keys, [&](const MinisignPublicKey& key) {
    return key.keyId == signingKey->keyId && key.key == signingKey->key;
  });
  if (!carried) {
    throw platform::Exception("the signing key " + KeyIdText(signingKey->keyId) +
                              " is not the one written into the launcher " + name + " (" +
                              KeyIds(*keys) + "): players would refuse this release");
  }
}
