/*
 * Judges and converts manifest paths as text, without asking the file system; ResolveClientPath
 * does no check itself, so StaysInsideRoot comes first.
 */
#include "platform/client_path.h"

#include "platform/code_page.h"
#include "platform/utf8_path.h"

namespace platform {
namespace {

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

}  // namespace

bool StaysInsideRoot(std::u16string_view path) {
  if (!path.empty() && IsSeparator(path.front())) return false;
  if (path.size() >= 2 && path[1] == u':') return false;  // drive letter
  std::size_t start = 0;
  // Whole steps are compared, so "a..b" passes while "a\..\b" fails at its second step.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (path.substr(start, end - start) == u"..") return false;
    start = end + 1;
  }
  return true;
}

std::u16string WithSlashes(std::u16string_view manifestPath) {
  std::u16string path(manifestPath);
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  return path;
}

std::filesystem::path ResolveClientPath(const std::filesystem::path& root,
                                        std::u16string_view manifestPath) {
  // Joining an empty path would add a separator after root.
  if (manifestPath.empty()) return root;
  return root / PathFromUtf8(Utf16ToUtf8(WithSlashes(manifestPath)));
}

}  // namespace platform
