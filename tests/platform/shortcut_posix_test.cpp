/*
 * Checks the desktop entry written for a launcher on POSIX systems and the choice of folders it
 * goes to. The DesktopIcon tests pass their own desktop and data folders inside a temporary home,
 * so the user's real desktop is not touched, and compare the text of the entry that results. The
 * last test instead points HOME and the XDG variables at temporary folders, then follows
 * UserDesktopFolders() through its fallbacks and ends with the call that takes no folders.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/desktop_entry.h"
#include "platform/shortcut.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::CreateDesktopIcon;
using platform::DesktopFolders;

// Counts regular files at any depth and leaves out folders, so an empty desktop folder counts as
// 0. The folder must exist, or the iterator throws.
std::size_t FilesIn(const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    count += entry.is_regular_file();
  return count;
}

class DesktopIcon : public ::testing::Test {
 protected:
  // Only the desktop folder is created. The data folder is left out, so a call that stores an icon
  // has to create share/icons itself.
  DesktopIcon() { fs::create_directories(folders_.desktop); }

  // home_ must stay the first member: the two below are built from it, and members are initialized
  // in the order of declaration.
  TempFolder home_;
  const DesktopFolders folders_{home_ / "Desktop", home_ / "share"};
  const fs::path entry_ = home_ / "Desktop/Tarnwick.desktop";
};

TEST_F(DesktopIcon, WritesAnExecutableEntryThatStartsTheLauncherWithItsIcon) {
  ASSERT_EQ(CreateDesktopIcon("/games/tarnwick/launcher", u"Tarnwick", "/games/tarnwick/",
                              u"Play Tarnwick", folders_, "png bytes"),
            0);

  const fs::path icon = home_ / "share/icons/Tarnwick.png";
  EXPECT_EQ(ReadFileBytes(entry_),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Tarnwick\n"
            "Comment=Play Tarnwick\n"
            "Exec=\"/games/tarnwick/launcher\"\n"
            "Path=/games/tarnwick/\n"
            "Icon=" +
                icon.string() +
                "\n"
                "Terminal=false\n");
  EXPECT_EQ(ReadFileBytes(icon), "png bytes");
  // The mask drops bits such as set-user-id and sticky, leaving the plain permissions to compare.
  // The entry must be executable.
  EXPECT_EQ(fs::status(entry_).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
}

TEST_F(DesktopIcon, EachCallReplacesTheEntryAndLeavesNothingBeside) {
  ASSERT_EQ(CreateDesktopIcon("/a", u"Tarnwick", "/", u"first", folders_, "icon"), 0);
  // Other values and no icon this time, so anything left of the first entry would show up in the
  // checks below.
  ASSERT_EQ(CreateDesktopIcon("/b", u"Tarnwick", "/", u"second", folders_, std::nullopt), 0);

  const std::string text = ReadFileBytes(entry_);
  EXPECT_NE(text.find("Comment=second\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Exec=\"/b\"\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Icon="), std::string::npos) << "no icon resource, no icon line";
  EXPECT_EQ(FilesIn(folders_.desktop), 1u);
}

TEST_F(DesktopIcon, ValuesThatWouldBreakTheEntryAreEscaped) {
  // The path holds each character that is special inside a quoted Exec argument, and the comment
  // starts with a space, which would be lost if written plainly.
  ASSERT_EQ(CreateDesktopIcon("/my games/a\"b$c`d\\e%f", u"Tarnwick", "/my games/", u" two\nlines",
                              folders_, std::nullopt),
            0);

  const std::string text = ReadFileBytes(entry_);
  // Quoted as one argument (\" \$ \` \\ %%), then escaped as a string value
  // (each backslash doubled).
  EXPECT_NE(text.find("\nExec=\"/my games/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"\n"), std::string::npos)
      << text;
  // The leading space is written as \s and the line break as \n, which keeps the value on a single
  // line of the entry.
  EXPECT_NE(text.find("\nComment=\\stwo\\nlines\n"), std::string::npos) << text;
  EXPECT_EQ(platform::EscapeDesktopValue("a\tb\rc"), "a\\tb\\rc");
}

TEST_F(DesktopIcon, WritesNothingWithoutANameOrADesktopFolder) {
  // Having no name or no desktop folder is not an error: the call returns 0 and does nothing. A
  // name that leads out of the folder gives an error code instead.
  EXPECT_EQ(CreateDesktopIcon("/a", u"", "/", u"", folders_, "icon"), 0);
  EXPECT_EQ(CreateDesktopIcon("/a", u"Tarnwick", "/", u"", {{}, folders_.dataHome}, "icon"), 0);
  EXPECT_EQ(
      CreateDesktopIcon("/a", u"Tarnwick", "/", u"", {home_ / "absent", folders_.dataHome}, "icon"),
      0);
  // A name that would leave the desktop folder is refused.
  EXPECT_NE(CreateDesktopIcon("/a", u"../Tarnwick", "/", u"", folders_, "icon"), 0);
  EXPECT_NE(CreateDesktopIcon("/a", u"..", "/", u"", folders_, "icon"), 0);

  // Counting from the home folder also covers the data folder: the icon bytes passed in must not
  // be stored when no entry is written.
  EXPECT_EQ(FilesIn(home_.path()), 0u);
  EXPECT_FALSE(fs::exists(home_ / "absent"));
}

// Sets an environment variable for one test and restores it afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    // The old value is copied before the variable changes, because the pointer from getenv may not
    // outlive setenv. A variable that was not set stays nullopt and is unset again at the end,
    // which differs from an empty value.
    if (const char* old = ::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Just the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserDesktopFolders, FollowTheUsersDirectoriesAndFallBackToHome) {
  TempFolder home;
  // These objects are destroyed in reverse order. A later one for the same variable, such as
  // otherConfig, thus first restores the unset state made here, and then this group restores what
  // the environment held before the test.
  const ScopedVariable homeVariable("HOME", home.path().string());
  const ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
  const ScopedVariable data("XDG_DATA_HOME", std::nullopt);

  EXPECT_EQ(platform::UserDesktopFolders().desktop, fs::path()) << "no desktop folder yet";
  fs::create_directories(home / "Desktop");
  EXPECT_EQ(platform::UserDesktopFolders().desktop, home / "Desktop");
  EXPECT_EQ(platform::UserDesktopFolders().dataHome, home / ".local/share");

  // The file is searched for the desktop line among others, $HOME is expanded and \" stands for a
  // plain quote, so the folder is named Schreib "tisch".
  home.Write(".config/user-dirs.dirs",
             "# written by xdg-user-dirs-update\n"
             "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
             "XDG_DESKTOP_DIR=\"$HOME/Schreib \\\"tisch\\\"\"\n");
  fs::create_directories(home / "Schreib \"tisch\"");
  EXPECT_EQ(platform::UserDesktopFolders().desktop, home / "Schreib \"tisch\"");

  TempFolder elsewhere;
  elsewhere.Write("config/user-dirs.dirs",
                  "XDG_DESKTOP_DIR=\"" + (elsewhere / "desk").string() + "\"\n");
  fs::create_directories(elsewhere / "desk");
  // From here on the configuration comes from outside HOME, and its desktop path is absolute,
  // without $HOME.
  const ScopedVariable otherConfig("XDG_CONFIG_HOME", (elsewhere / "config").string());
  const ScopedVariable otherData("XDG_DATA_HOME", (elsewhere / "data").string());
  EXPECT_EQ(platform::UserDesktopFolders().desktop, elsewhere / "desk");
  EXPECT_EQ(platform::UserDesktopFolders().dataHome, elsewhere / "data");

  // The launcher's own call lands there; this test program carries no icon.
  ASSERT_EQ(CreateDesktopIcon("/a", u"Tarnwick", "/", u"Play Tarnwick"), 0);
  const std::string text = ReadFileBytes(elsewhere / "desk/Tarnwick.desktop");
  EXPECT_NE(text.find("Name=Tarnwick\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Icon="), std::string::npos) << text;
}

}  // namespace
