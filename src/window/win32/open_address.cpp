/*
 * Checks an address's scheme, then hands the address to the shell; a refused address and a failed
 * launch both end in a message box, and nothing is reported back to the caller.
 */
#include "window/win32/open_address.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <array>

#include "platform/message_box.h"
#include "platform/windows/com.h"
#include "platform/windows/windows_error.h"

namespace {

// Folds only A to Z, which is enough for the ASCII schemes and does not depend on the locale.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  const auto lower = [](char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
  };
  // The length test must come first: std::equal reads as many units of the text as the prefix has,
  // so "http:" (5 units against 7) would be read past its end.
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [&](char16_t a, char16_t b) { return lower(a) == lower(b); });
}

}  // namespace

bool IsWebAddress(std::u16string_view address) {
  constexpr std::array<std::u16string_view, 2> kSchemes = {u"http://", u"https://"};
  return std::any_of(kSchemes.begin(), kSchemes.end(),
                     [&](std::u16string_view scheme) { return StartsWithNoCase(address, scheme); });
}

void OpenAddress(const std::u16string& address) {
  if (!IsWebAddress(address)) {
    platform::ShowMessage(u"Only web addresses (http:// or https://) are opened, not:\n" + address,
                          u"Error", platform::MessageIcon::Error);
    return;
  }
  // The shell may hand the address to extensions that need COM.
  const platform::ComForThisThread com;
  // Must outlive the ShellExecuteExW call, as lpFile only points into it.
  const std::wstring wide(address.begin(), address.end());
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // The failure is told below, in the launcher's own box, not the shell's.
  execute.fMask = SEE_MASK_FLAG_NO_UI;
  execute.lpVerb = L"open";
  execute.lpFile = wide.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&execute)) {
    platform::ShowMessage(u"The address could not be opened:\n" + address + u"\n\n" +
                              platform::WindowsErrorText(GetLastError()),
                          u"Error", platform::MessageIcon::Error);
  }
}
