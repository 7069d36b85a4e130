#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Where the desktop shortcut and its icon go.
struct DesktopFolders {
  std::filesystem::path desktop;   // empty: no desktop folder, no shortcut
  std::filesystem::path dataHome;  // POSIX systems: the icon goes to <dataHome>/icons
};

// The user's folders. POSIX systems: XDG_DESKTOP_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else ~/Desktop, and
// $XDG_DATA_HOME, else ~/.local/share. Windows: the user's Desktop known
// folder, and no dataHome. The desktop is empty when that folder does not
// exist.
DesktopFolders UserDesktopFolders();

// Makes or replaces the desktop shortcut <desktop>/<linkName> that starts
// target in workingDir. POSIX systems: the desktop entry <linkName>.desktop,
// marked executable so desktops start it; a PNG icon, when given, is written
// to <dataHome>/icons/<linkName>.png and named by the entry. Windows: the
// shell link <linkName>.lnk, with description as its comment and the
// target's own first icon; iconPng is not used there. An empty linkName or no
// desktop folder writes nothing and returns 0; a linkName that is not a plain
// file name of the system writes nothing and returns EINVAL. Otherwise
// returns 0 or the system error code of the failed write.
int CreateDesktopIcon(const std::filesystem::path& target, const std::u16string& linkName,
                      const std::filesystem::path& workingDir, const std::u16string& description,
                      const DesktopFolders& folders, std::optional<std::string_view> iconPng);

// The same in the user's folders, with the running executable's RCDATA
// resource "ICON" as the PNG icon.
int CreateDesktopIcon(const std::filesystem::path& target, const std::u16string& linkName,
                      const std::filesystem::path& workingDir, const std::u16string& description);

}  // namespace platform
