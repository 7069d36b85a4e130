/*
 * Builds a Settings object by finding the resource's bytes, parsing them into six texts, moving
 * four across and reducing two to flags, and holds the process-wide instance.
 */
#include "window/settings_resource.h"

#include <optional>

#include "platform/exception.h"
#include "platform/message_box.h"
#include "window/settings_texts.h"

namespace {

// A damaged resource is treated like a missing one: the launcher cannot run
// on half its settings.
[[noreturn]] void NoSettings() {
  platform::ShowMessage(u"No settings. Please use tollbrook", u"Error",
                        platform::MessageIcon::Error);
  throw platform::Exception("No resource!");
}

}  // namespace

Settings::Settings(std::uint32_t resourceId, double initialTimestamp,
                   const platform::ResourceArchive& archive)
    : storedTimestamp(initialTimestamp) {
  const std::optional<std::string_view> bytes =
      archive.Find(platform::ResourceType::RcData, resourceId);
  if (!bytes) NoSettings();
  std::optional<SettingsTexts> texts = ParseSettingsResource(*bytes);
  if (!texts) NoSettings();
  spareText = std::move(texts->spareText);
  baseAddress = std::move(texts->baseAddress);
  shortcutName = std::move(texts->shortcutName);
  // An empty text or "00" counts as true as well, since the comparison is with the whole text.
  skipDesktopIcon = texts->iconSwitch != u"0";
  spareFlag = texts->spareSwitch != u"0";
  gamePath = std::move(texts->gamePath);
}

Settings& ProcessSettings() {
  // Built on the first call with the default constructor, so no resource is read here.
  static Settings settings;
  return settings;
}
