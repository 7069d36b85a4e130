/*
 * Checks the shell link that stands for the desktop icon on Windows. Each test passes a desktop
 * folder inside a temporary home to CreateDesktopIcon(), then reads the resulting .lnk file back
 * with ReadLink() and compares its fields, or counts files to show that nothing was written. A
 * missing name or desktop folder counts as success without a link, while a name that is not a
 * plain file name gives EINVAL.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/shortcut.h"
#include "support/stand_in_program.h"
#include "support/temp_folder.h"
#include "support/windows/shell_link.h"

namespace {

namespace fs = std::filesystem;
using platform::CreateDesktopIcon;
using platform::DesktopFolders;

// Adds one for each regular file at any depth; folders do not count. A missing folder makes the
// iterator throw.
std::size_t FilesIn(const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    count += entry.is_regular_file();
  return count;
}

class DesktopIcon : public ::testing::Test {
 protected:
  DesktopIcon() { fs::create_directories(folders_.desktop); }

  TempFolder home_;
  // The data folder stays empty: on Windows the link needs no icon file stored there.
  const DesktopFolders folders_{home_ / "Desktop", {}};
};

TEST_F(DesktopIcon, WritesAShellLinkThatStartsTheLauncherInItsFolderWithItsOwnIcon) {
  fs::create_directories(home_ / "Tarnwick Spiel");
  const fs::path launcher = CopyStandInProgram(home_ / "Tarnwick Spiel", "launcher");
  const fs::path folder = launcher.parent_path();

  // The PNG icon is for desktops that need a picture file: the link names
  // the launcher's own icon instead.
  ASSERT_EQ(CreateDesktopIcon(launcher, u"Tarnwick \u00dcberall", folder, u"Play Tarnwick",
                              folders_, "png bytes"),
            0);

  const fs::path link = folders_.desktop / L"Tarnwick \u00dcberall.lnk";
  ASSERT_TRUE(fs::exists(link));
  const LinkFields fields = ReadLink(link);
  // Both sides are compared as paths with backslashes, so a forward slash in the expected path
  // makes no difference.
  EXPECT_EQ(fs::path(fields.target), fs::path(launcher).make_preferred());
  EXPECT_EQ(fs::path(fields.workingFolder), fs::path(folder).make_preferred());
  EXPECT_EQ(fields.description, L"Play Tarnwick");
  EXPECT_EQ(fs::path(fields.iconFile), fs::path(launcher).make_preferred());
  EXPECT_EQ(fields.iconIndex, 0);
  EXPECT_EQ(FilesIn(home_.path()), 2u) << "the launcher and its link, nothing beside";
}

TEST_F(DesktopIcon, EachCallReplacesTheLink) {
  // Neither a.exe nor b.exe exists: writing a link does not depend on its target being there.
  ASSERT_EQ(CreateDesktopIcon(home_ / "a.exe", u"Tarnwick", home_.path(), u"first", folders_,
                              std::nullopt),
            0);
  ASSERT_EQ(CreateDesktopIcon(home_ / "b.exe", u"Tarnwick", home_.path(), u"second", folders_,
                              std::nullopt),
            0);

  const LinkFields fields = ReadLink(folders_.desktop / "Tarnwick.lnk");
  EXPECT_EQ(fs::path(fields.target), home_ / "b.exe");
  EXPECT_EQ(fields.description, L"second");
  EXPECT_EQ(FilesIn(folders_.desktop), 1u);
}

TEST_F(DesktopIcon, WritesNothingWithoutAPlainNameOrADesktopFolder) {
  const fs::path target = home_ / "launcher.exe";
  EXPECT_EQ(CreateDesktopIcon(target, u"", home_.path(), u"", folders_, std::nullopt), 0);
  EXPECT_EQ(CreateDesktopIcon(target, u"Tarnwick", home_.path(), u"", {}, std::nullopt), 0);
  EXPECT_EQ(CreateDesktopIcon(target, u"Tarnwick", home_.path(), u"", {home_ / "absent", {}},
                              std::nullopt),
            0);
  // Names that would leave the desktop folder, make a stream or a file of
  // another name, or open a device.
  for (const char16_t* name : {u"..", u".", u"..\\Tarnwick", u"../Tarnwick", u"a\\b", u"C:Tarnwick",
                               u"a:stream", u"Tarn*", u"Tarn?", u"a|b", u"a\"b", u"a<b>",
                               u"tab\there", u"NUL", u"con", u"Com1", u"lpt9.game", u"aux "}) {
    // Device names are refused in any letter case, with an extension as in lpt9.game, and with a
    // trailing space as in "aux ".
    EXPECT_EQ(CreateDesktopIcon(target, name, home_.path(), u"", folders_, std::nullopt), EINVAL)
        << fs::path(std::u16string(name)).string();
  }

  // The launcher path was never created as a file, so a single file anywhere under the home folder
  // would come from one of the calls above.
  EXPECT_EQ(FilesIn(home_.path()), 0u);
  EXPECT_FALSE(fs::exists(home_ / "absent"));
}

}  // namespace
