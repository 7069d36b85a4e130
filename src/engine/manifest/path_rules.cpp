#include "engine/manifest/path_rules.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/client_path.h"

namespace {

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
}

// Windows opens a device for a name whose part before the first dot, trailing
// spaces dropped, is a device's name in any letter case: "nul", "Aux.txt" and
// "con.tar.gz" all name a device, wherever they lie.
bool IsDeviceName(std::u16string_view name) {
  std::u16string_view stem = name.substr(0, name.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  std::u16string lower(stem);
  std::ranges::transform(lower, lower.begin(), AsciiLower);
  constexpr std::array<std::u16string_view, 6> kDevices = {u"con", u"prn",    u"aux",
                                                           u"nul", u"conin$", u"conout$"};
  if (std::ranges::find(kDevices, lower) != kDevices.end()) return true;
  // COM0-COM9 and LPT0-LPT9, and the ports numbered with superscript digits.
  if (lower.size() != 4 || (!lower.starts_with(u"com") && !lower.starts_with(u"lpt"))) {
    return false;
  }
  const char16_t number = lower.back();
  return (number >= u'0' && number <= u'9') || number == u'\u00b9' || number == u'\u00b2' ||
         number == u'\u00b3';
}

}  // namespace

std::vector<std::u16string_view> PathNames(std::u16string_view path) {
  std::vector<std::u16string_view> names;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::u16string_view name = path.substr(start, end - start);
    if (!name.empty() && name != u".") names.push_back(name);
    start = end + 1;
  }
  return names;
}

std::optional<std::u16string_view> PathFault(std::u16string_view path) {
  if (!platform::StaysInsideRoot(path)) return u"outside the client folder";
  for (const std::u16string_view name : PathNames(path)) {
    // "name:stream" is a stream of another file on Windows, "C:" a drive.
    if (name.find(u':') != std::u16string_view::npos) return u"a colon in a name";
    // Windows drops a name's trailing dots and spaces, so "readme." would be
    // "readme" there.
    if (name.back() == u'.' || name.back() == u' ') return u"a name ending in a dot or a space";
    if (IsDeviceName(name)) return u"a device name on Windows";
  }
  return std::nullopt;
}
