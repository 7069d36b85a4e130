#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "commands.h"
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

// Nothing when the launcher has no settings resource; raises when it has a
// damaged one.
std::optional<SettingsTexts> ReadTexts(const std::filesystem::path& launcher) {
  const platform::ResourceArchive archive = ReadLauncherResources(launcher);
  const std::optional<std::string_view> bytes =
      archive.Find(platform::ResourceType::RcData, kSettingsResourceId);
  if (!bytes) return std::nullopt;
  std::optional<SettingsTexts> texts = ParseSettingsResource(*bytes);
  if (!texts) throw platform::Exception(launcher.string() + " has damaged settings");
  return texts;
}

}  // namespace

const std::array<std::string_view, 6> kSettingsOptions = {
    "spare-text", "base-address", "shortcut-name", "icon-switch", "spare-switch", "game-path"};

int ShowSettings(const Options& options) {
  const std::optional<SettingsTexts> texts = ReadTexts(options.launcher);
  if (!texts) {
    ReportError(options.launcher.string() + " has no settings");
    return kFailed;
  }
  for (const auto& [key, text] : kTexts) {
    std::printf("%s=%s\n", std::string(key).c_str(), platform::Utf16ToUtf8((*texts).*text).c_str());
  }
  return kDone;
}

int SetSettings(const Options& options) {
  SettingsTexts texts = ReadTexts(options.launcher).value_or(SettingsTexts{});
  for (const auto& [key, text] : kTexts) {
    const auto given = options.values.find(OptionName(key));
    if (given != options.values.end()) texts.*text = platform::Utf8ToUtf16(given->second);
  }
  if (!texts.baseAddress.ends_with(u'/')) {
    ReportWarning("the base address \"" + platform::Utf16ToUtf8(texts.baseAddress) +
                  "\" does not end with \"/\": the launcher will refuse to start");
  }
  WriteLauncherResource(
      options.launcher, options.out,
      {platform::ResourceType::RcData, kSettingsResourceId, ComposeSettingsResource(texts)});
  return kDone;
}
