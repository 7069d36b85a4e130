/*
 * Prints or updates a launcher's six settings texts and its public keys, which are two separate
 * resources. kTexts ties a key to its SettingsTexts member and drives both printing and setting,
 * with OptionName deriving the option from the key. A set writes the keys first if they are given,
 * then merges the texts given into the stored ones and writes those in a second step to the same
 * target file.
 */
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "commands.h"
#include "engine/signing/public_keys.h"
#include "launcher_file.h"
#include "platform/code_page.h"
#include "platform/exception.h"
#include "report.h"
#include "window/settings_resource.h"
#include "window/settings_texts.h"

namespace {

using Text = std::u16string SettingsTexts::*;

// Stored order; the names are both the printed keys and the option names.
constexpr std::array<std::pair<std::string_view, Text>, 6> kTexts = {{
    {"spareText", &SettingsTexts::spareText},
    {"baseAddress", &SettingsTexts::baseAddress},
    {"shortcutName", &SettingsTexts::shortcutName},
    {"iconSwitch", &SettingsTexts::iconSwitch},
    {"spareSwitch", &SettingsTexts::spareSwitch},
    {"gamePath", &SettingsTexts::gamePath},
}};

// "baseAddress" -> "base-address"
std::string OptionName(std::string_view key) {
  std::string name;
  for (char c : key) {
    if (c >= 'A' && c <= 'Z') {
      name += '-';
      name += static_cast<char>(c - 'A' + 'a');
    } else {
      name += c;
    }
  }
  return name;
}

// The stored settings bytes; nothing when the launcher has none.
std::optional<std::string> SettingsBytes(const std::filesystem::path& launcher) {
  const platform::ResourceArchive archive = ReadLauncherResources(launcher);
  const std::optional<std::string_view> bytes =
      archive.Find(platform::ResourceType::RcData, kSettingsResourceId);
  if (!bytes) return std::nullopt;
  // Copied out because the view may point into the archive, which is destroyed on return.
  return std::string(*bytes);
}

}  // namespace

// The first six must equal OptionName of the kTexts keys, or ParseOptions would accept an option
// that SetSettings never finds. public-key has no kTexts entry and is handled on its own.
const std::array<std::string_view, 7> kSetOptions = {"spare-text",  "base-address", "shortcut-name",
                                                     "icon-switch", "spare-switch", "game-path",
                                                     "public-key"};

int ShowSettings(const Options& options) {
  const std::optional<std::string> bytes = SettingsBytes(options.launcher);
  if (!bytes) {
    ReportError(options.launcher.string() + " has no settings");
    return kFailed;
  }
  const std::optional<SettingsTexts> texts = ParseSettingsResource(*bytes);
  if (!texts) {
    ReportError(options.launcher.string() + " has damaged settings");
    return kFailed;
  }
  for (const auto& [key, text] : kTexts) {
    const std::string line = std::string(key) + "=" + platform::Utf16ToUtf8((*texts).*text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  const std::optional<std::string> keyText =
      ReadPublicKeyResource(ReadLauncherResources(options.launcher));
  // A launcher without keys is no failure: the line is left out. Damaged keys end with kFailed
  // after the six texts have already been printed.
  if (keyText) {
    const auto keys = ParsePublicKeyList(*keyText);
    if (!keys) {
      ReportError(options.launcher.string() + " has a damaged public key");
      return kFailed;
    }
    std::string line = "publicKey=";
    for (std::size_t i = 0; i < keys->size(); ++i) {
      // A blank goes before every key but the first, the same separator --public-key takes between
      // keys.
      line += (i == 0 ? "" : " ") + MinisignPublicKeyLine((*keys)[i]);
    }
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return kDone;
}

namespace {

// Writes the public keys given with --public-key (checked by the caller).
void SetPublicKeys(const std::filesystem::path& launcher,
                   const std::optional<std::filesystem::path>& out, const std::string& given) {
  const auto keys = ParsePublicKeyList(given);
  LAUNCHER_ASSERT(keys.has_value());
  WriteLauncherResource(launcher, out,
                        {platform::ResourceType::RcData, std::u16string(kPublicKeyResourceName),
                         ComposePublicKeyList(*keys)});
}

}  // namespace

int SetSettings(const Options& options) {
  const auto publicKey = options.values.find("public-key");
  if (publicKey != options.values.end()) {
    SetPublicKeys(options.launcher, options.out, publicKey->second);
    // values does not hold --out, so a size of 1 means --public-key came without any text; the
    // settings are then neither read nor rewritten.
    if (options.values.size() == 1) return kDone;
  }
  // With --out the keys went into the copy, which the texts then go into too.
  const bool copied = publicKey != options.values.end() && options.out;
  const std::filesystem::path& launcher = copied ? *options.out : options.launcher;
  // Passing --out on again would copy the original launcher over the file and lose the keys just
  // written; without it the copy is edited in place.
  const std::optional<std::filesystem::path> out = copied ? std::nullopt : options.out;
  const std::optional<std::string> bytes = SettingsBytes(options.launcher);
  // Missing and damaged settings both give nullopt here; bytes tells them apart, and only damage
  // draws the warning.
  std::optional<SettingsTexts> stored = bytes ? ParseSettingsResource(*bytes) : std::nullopt;
  // Damaged settings are what set repairs: the texts not given start empty.
  if (bytes && !stored) {
    ReportWarning(options.launcher.string() +
                  " has damaged settings: the texts not given are written empty");
  }
  SettingsTexts texts = stored.value_or(SettingsTexts{});
  for (const auto& [key, text] : kTexts) {
    const auto given = options.values.find(OptionName(key));
    if (given != options.values.end()) texts.*text = platform::Utf8ToUtf16(given->second);
  }
  // Tested after the merge, so a stored or empty address is caught too, not only one given now.
  // This only warns: the write still goes ahead.
  if (!texts.baseAddress.ends_with(u'/')) {
    ReportWarning("the base address \"" + platform::Utf16ToUtf8(texts.baseAddress) +
                  "\" does not end with \"/\": the launcher will refuse to start");
  }
  WriteLauncherResource(
      launcher, out,
      {platform::ResourceType::RcData, kSettingsResourceId, ComposeSettingsResource(texts)});
  return kDone;
}
