// The desktop shortcut on Win32: a launcher whose icon switch is "0" writes
// <desktop>\<shortcut name>.lnk on its start, read back here as the shell
// reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "support/windows/shell_link.h"
#include "window_win32/win32_forms.h"

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kUserShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Gives the user's Desktop known folder a folder of the test's while it
// lives (the Wine prefix's own Desktop is the Linux user's), then puts the
// former one back. Wine 8 has no SHSetKnownFolderPath: the shell reads the
// folder from the user's shell folders in the registry.
class TestDesktop {
 public:
  TestDesktop() {
    fs::create_directories(Path());
    wchar_t former[MAX_PATH] = {};
    DWORD size = sizeof former;
    hadFormer_ = RegGetValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Desktop",
                              RRF_RT_REG_EXPAND_SZ | RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, former,
                              &size) == ERROR_SUCCESS;
    former_ = former;
    Set(Path().wstring());
  }
  ~TestDesktop() {
    if (hadFormer_) {
      Set(former_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Desktop");
    }
  }
  TestDesktop(const TestDesktop&) = delete;
  TestDesktop& operator=(const TestDesktop&) = delete;

  fs::path Path() const { return fs::path(folder_ / "Desktop").make_preferred(); }

 private:
  static void Set(const std::wstring& folder) {
    EXPECT_EQ(
        RegSetKeyValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Desktop", REG_EXPAND_SZ,
                        folder.c_str(), static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))),
        ERROR_SUCCESS);
  }

  TempFolder folder_;
  bool hadFormer_ = false;
  std::wstring former_;
};

TEST(Win32DesktopShortcut, OnlyTheIconSwitchZeroWritesTheLauncherShortcutOnTheDesktop) {
  const struct {
    const char16_t* iconSwitch;
    bool written;
  } cases[] = {{u"0", true}, {u"1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written ? "switch 0" : "switch 1");
    const TestDesktop desktop;
    Win32Forms forms(SettingsTexts{.baseAddress = u"http://127.0.0.1:9/",
                                   .shortcutName = u"Tarnwick Test",
                                   .iconSwitch = c.iconSwitch,
                                   .gamePath = u"game\\start.exe"});
    // The background window's start makes the shortcut; no update runs.
    forms.launcher().StartBackground();

    const fs::path link = desktop.Path() / "Tarnwick Test.lnk";
    ASSERT_EQ(fs::exists(link), c.written);
    if (!c.written) continue;
    const fs::path launcher = fs::path(forms.clientRoot() / "launcher").make_preferred();
    const LinkFields fields = ReadLink(link);
    EXPECT_EQ(fs::path(fields.target), launcher);
    EXPECT_EQ(fs::path(fields.workingFolder), fs::path(forms.clientRoot()).make_preferred());
    EXPECT_EQ(fields.description, L"Play Tarnwick");
    EXPECT_EQ(fs::path(fields.iconFile), launcher);
    EXPECT_EQ(fields.iconIndex, 0);
  }
}

}  // namespace
