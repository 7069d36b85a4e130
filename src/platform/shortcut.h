#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Where the desktop shortcut and its icon go.
struct DesktopFolders {
  std::filesystem::path desktop;   // empty: no desktop folder, no shortcut
  std::filesystem::path dataHome;  // the icon goes to <dataHome>/icons
};

// The user's folders: XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs
// (default ~/.config), else ~/Desktop; empty when that folder does not exist.
// $XDG_DATA_HOME, else ~/.local/share.
DesktopFolders UserDesktopFolders();

// Makes or replaces the desktop entry <desktop>/<linkName>.desktop that starts
// target in workingDir, marked executable so desktops start it. A PNG icon,
// when given, is written to <dataHome>/icons/<linkName>.png and named by the
// entry. An empty linkName, one that is not a plain file name, or no desktop
// folder writes nothing. Returns 0 or the system error code of the failed
// write.
int CreateDesktopIcon(const std::filesystem::path& target, const std::u16string& linkName,
                      const std::filesystem::path& workingDir, const std::u16string& description,
                      const DesktopFolders& folders, std::optional<std::string_view> iconPng);

// The same in the user's folders, with the running executable's RCDATA
// resource "ICON" as the icon.
int CreateDesktopIcon(const std::filesystem::path& target, const std::u16string& linkName,
                      const std::filesystem::path& workingDir, const std::u16string& description);

}  // namespace platform
