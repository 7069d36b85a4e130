/*
 * Puts a shortcut to a program on the user's desktop through the shell's COM objects. The shorter
 * CreateDesktopIcon looks the desktop up with UserDesktopFolders and passes it to the overload
 * that does the work: that one checks the link name, readies COM for the thread and has
 * SaveShellLink write the file. A refused name gives EINVAL and a COM failure goes through
 * ErrorFromHresult, while an empty name or a missing desktop returns 0 with nothing made.
 */
#include "platform/shortcut.h"

#include <windows.h>
// After windows.h, whose types they use.
#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cwctype>
#include <string>

#include "platform/file.h"
#include "platform/windows/com.h"
#include "platform/windows/windows_error.h"

namespace platform {
namespace {

// Names Windows opens as devices whatever extension follows ("NUL.lnk").
bool IsDeviceName(std::wstring_view name) {
  // Only the part before the first dot counts, without trailing spaces and in upper case: "com1
  // .txt" becomes "COM1" and is a device.
  std::wstring stem(name.substr(0, name.find(L'.')));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towupper(c));
  constexpr std::array<std::wstring_view, 4> kDevices = {L"CON", L"PRN", L"AUX", L"NUL"};
  if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end()) return true;
  // "COM10" is too long and "COM0" has no digit from 1 to 9, so neither counts as a device.
  return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
         stem[3] >= L'1' && stem[3] <= L'9';
}

// A name that makes exactly one file in the desktop folder: no separator,
// drive or stream colon, wildcard or other character Windows refuses in a
// file name, and no device.
bool IsPlainFileName(std::wstring_view name) {
  // An empty name would pass these checks; CreateDesktopIcon turns it away beforehand.
  if (name == L"." || name == L"..") return false;
  const bool refused = std::any_of(name.begin(), name.end(), [](wchar_t c) {
    return c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos;
  });
  return !refused && !IsDeviceName(name);
}

HRESULT SaveShellLink(const std::filesystem::path& target, const std::filesystem::path& workingDir,
                      const std::wstring& description, const std::filesystem::path& file) {
  HRESULT result = S_OK;
  const ComPointer<IShellLinkW> link =
      CreateComObject<IShellLinkW>(CLSID_ShellLink, IID_IShellLinkW, result);
  if (!link) return result;
  const std::wstring targetText = std::filesystem::path(target).make_preferred().wstring();
  const std::wstring folderText = std::filesystem::path(workingDir).make_preferred().wstring();
  // The braced list makes all four calls before the loop looks at a result; the first failure in
  // list order is returned and nothing is saved.
  for (const HRESULT step :
       {link->SetPath(targetText.c_str()), link->SetWorkingDirectory(folderText.c_str()),
        link->SetDescription(description.c_str()), link->SetIconLocation(targetText.c_str(), 0)}) {
    if (FAILED(step)) return step;
  }
  void* persist = nullptr;
  result = link->QueryInterface(IID_IPersistFile, &persist);
  if (FAILED(result)) return result;
  const ComPointer<IPersistFile> persistFile(static_cast<IPersistFile*>(persist));
  return persistFile->Save(file.c_str(), TRUE);
}

}  // namespace

DesktopFolders UserDesktopFolders() {
  DesktopFolders folders;
  wchar_t* desktop = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, KF_FLAG_DEFAULT, nullptr, &desktop))) {
    folders.desktop = desktop;
  }
  // The shell wants this buffer freed even when the lookup failed; a null pointer does no harm.
  CoTaskMemFree(desktop);
  if (!DirectoryExists(folders.desktop)) folders.desktop.clear();
  return folders;
}

int CreateDesktopIcon(const std::filesystem::path& target, const std::u16string& linkName,
                      const std::filesystem::path& workingDir, const std::u16string& description,
                      const DesktopFolders& folders, std::optional<std::string_view> /*iconPng*/) {
  const std::wstring name(linkName.begin(), linkName.end());
  if (name.empty() || folders.desktop.empty() || !DirectoryExists(folders.desktop)) return 0;
  if (!IsPlainFileName(name)) return EINVAL;

  // Lives to the end of the function, so that SaveShellLink has dropped its interfaces before this
  // object goes.
  const ComForThisThread com;
  if (!com.Ready()) return ErrorFromHresult(com.Result());
  // The extension is appended, not replaced: "Tool 1.2" becomes "Tool 1.2.lnk".
  const std::filesystem::path file = folders.desktop / (name + L".lnk");
  return ErrorFromHresult(SaveShellLink(
      target, workingDir, std::wstring(description.begin(), description.end()), file));
}

int CreateDesktopIcon(const std::filesystem::path& target, const std::u16string& linkName,
                      const std::filesystem::path& workingDir, const std::u16string& description) {
  // The shell link shows the launcher's own icon: no picture to hand over.
  return CreateDesktopIcon(target, linkName, workingDir, description, UserDesktopFolders(),
                           std::nullopt);
}

}  // namespace platform
