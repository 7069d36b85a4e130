// The desktop shortcut on Win32: a launcher whose icon switch is "0" writes
// <desktop>\<shortcut name>.lnk on its start, read back here as the shell
// reads it.
#include <windows.h>
// After windows.h, whose types they use.
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/windows/com.h"
#include "support/temp_folder.h"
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

struct LinkFields {
  std::wstring target;
  std::wstring workingFolder;
  std::wstring description;
  std::wstring iconFile;
  int iconIndex = -1;
};

LinkFields ReadLink(const fs::path& file) {
  const platform::ComForThisThread com;
  HRESULT result = S_OK;
  const platform::ComPointer<IShellLinkW> link =
      platform::CreateComObject<IShellLinkW>(CLSID_ShellLink, IID_IShellLinkW, result);
  EXPECT_TRUE(link) << std::hex << result;
  if (!link) return {};
  void* persist = nullptr;
  EXPECT_EQ(link->QueryInterface(IID_IPersistFile, &persist), S_OK);
  const platform::ComPointer<IPersistFile> persistFile(static_cast<IPersistFile*>(persist));
  EXPECT_EQ(persistFile->Load(file.c_str(), STGM_READ), S_OK);
  wchar_t text[MAX_PATH] = {};
  LinkFields fields;
  EXPECT_EQ(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH), S_OK);
  fields.target = text;
  EXPECT_EQ(link->GetWorkingDirectory(text, MAX_PATH), S_OK);
  fields.workingFolder = text;
  EXPECT_EQ(link->GetDescription(text, MAX_PATH), S_OK);
  fields.description = text;
  EXPECT_EQ(link->GetIconLocation(text, MAX_PATH, &fields.iconIndex), S_OK);
  fields.iconFile = text;
  return fields;
}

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
