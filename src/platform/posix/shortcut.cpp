/*
 * Puts a launcher for a program on the user's desktop as a .desktop file, with a PNG icon when one
 * is given. UserDesktopFolders works out the desktop and data folders from the environment and
 * user-dirs.dirs. The longer CreateDesktopIcon takes those folders as an argument; the shorter one
 * looks them up and adds the icon from the program's own resources. Having no desktop folder
 * counts as success with nothing written, while failed steps come back as error numbers.
 */
#include "platform/shortcut.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/code_page.h"
#include "platform/desktop_entry.h"
#include "platform/file.h"
#include "platform/resources.h"

namespace platform {
namespace {

// An unset variable and an empty one both give an empty path, so callers need no separate test.
std::filesystem::path Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::filesystem::path() : std::filesystem::path(value);
}

// An absolute folder from the environment, else home joined with fallback
// (nothing when there is no home either).
std::filesystem::path FolderFromEnvironment(const char* name, const std::filesystem::path& home,
                                            const std::filesystem::path& fallback) {
  std::filesystem::path value = Environment(name);
  if (value.is_absolute()) return value;
  return home.empty() ? std::filesystem::path() : home / fallback;
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs, a shell fragment whose
// values are "$HOME/..." or absolute paths; nothing when it has none.
std::filesystem::path ConfiguredDesktop(const std::filesystem::path& userDirs,
                                        const std::filesystem::path& home) {
  std::ifstream in(userDirs);
  std::string line;
  constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
  while (std::getline(in, line)) {
    // The first line that starts with the key decides the result; later ones are not looked at.
    if (!line.starts_with(kKey)) continue;
    std::string_view quoted = std::string_view(line).substr(kKey.size());
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return {};
    quoted = quoted.substr(1, quoted.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
      // A backslash is dropped and the character after it taken literally, so My\"Desk becomes
      // My"Desk; a backslash at the very end stays.
      if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
      value += quoted[i];
    }
    constexpr std::string_view kHome = "$HOME";
    // $HOME has to end at a slash or at the end of the value. With home /home/u, "$HOME/Desk"
    // gives /home/u/Desk, while "$HOMES/Desk" is left as it is and then dropped as not absolute.
    if (value.starts_with(kHome) && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
      if (home.empty()) return {};
      return home.string() + value.substr(kHome.size());
    }
    return std::filesystem::path(value).is_absolute() ? std::filesystem::path(value)
                                                      : std::filesystem::path();
  }
  return {};
}

// A name that makes exactly one file in the desktop folder.
bool IsPlainFileName(const std::string& name) {
  // The explicit length 2 keeps the NUL in the searched set; read as a C string, the literal would
  // end after the slash.
  return name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

constexpr mode_t kEntryMode = 0755;

}  // namespace

DesktopFolders UserDesktopFolders() {
  const std::filesystem::path home = Environment("HOME");
  DesktopFolders folders;
  const std::filesystem::path config = FolderFromEnvironment("XDG_CONFIG_HOME", home, ".config");
  if (!config.empty()) folders.desktop = ConfiguredDesktop(config / "user-dirs.dirs", home);
  if (folders.desktop.empty() && !home.empty()) folders.desktop = home / "Desktop";
  // This check comes after the fallback was chosen, so a configured desktop that does not exist is
  // cleared, not replaced by home's Desktop.
  if (!DirectoryExists(folders.desktop)) folders.desktop.clear();
  folders.dataHome = FolderFromEnvironment("XDG_DATA_HOME", home, ".local/share");
  return folders;
}

int CreateDesktopIcon(const std::filesystem::path& target, const std::u16string& linkName,
                      const std::filesystem::path& workingDir, const std::u16string& description,
                      const DesktopFolders& folders, std::optional<std::string_view> iconPng) {
  const std::string name = Utf16ToUtf8(linkName);
  if (name.empty() || folders.desktop.empty() || !DirectoryExists(folders.desktop)) return 0;
  if (!IsPlainFileName(name)) return EINVAL;

  DesktopEntry entry{.name = name,
                     .comment = Utf16ToUtf8(description),
                     .program = target.string(),
                     .workingFolder = workingDir.string(),
                     .icon = {}};
  // The icon is written before the entry because the entry holds its path, and a failure here
  // returns before any entry exists. Without a data folder the entry is written with an empty
  // icon.
  if (iconPng && !folders.dataHome.empty()) {
    const std::filesystem::path icons = folders.dataHome / "icons";
    const std::filesystem::path icon = icons / (name + ".png");
    int error = CreateFolders(icons);
    if (error == 0) error = WriteFileAtomically(icon, *iconPng);
    if (error != 0) return error;
    entry.icon = icon.string();
  }

  const std::filesystem::path file = folders.desktop / (name + ".desktop");
  const int error = WriteFileAtomically(file, DesktopEntryText(entry));
  if (error != 0) return error;
  // chmod is not subject to the umask, so the entry gets exactly kEntryMode. If it fails, the
  // written entry stays on the desktop.
  return ::chmod(file.c_str(), kEntryMode) == 0 ? 0 : errno;
}

int CreateDesktopIcon(const std::filesystem::path& target, const std::u16string& linkName,
                      const std::filesystem::path& workingDir, const std::u16string& description) {
  return CreateDesktopIcon(target, linkName, workingDir, description, UserDesktopFolders(),
                           ResourceArchive::Own().Find(ResourceType::RcData, u"ICON"));
}

}  // namespace platform
