#include "platform/locale_compare.h"

#include <locale.h>  // NOLINT(modernize-deprecated-headers): POSIX locale_t, newlocale
#include <wchar.h>   // NOLINT(modernize-deprecated-headers): POSIX wcscoll_l
#include <wctype.h>  // NOLINT(modernize-deprecated-headers): POSIX towlower_l, towupper_l

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/code_page.h"

namespace platform {
namespace {

// Case mappings come from the Unicode tables of the C.UTF-8 locale, whatever
// the user's locale is; collation comes from the user's locale.
struct Locales {
  locale_t folding = nullptr;
  locale_t collation = nullptr;

  Locales() : folding(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
    const char* name = std::getenv("LC_ALL");
    if (name == nullptr || *name == '\0') name = std::getenv("LC_COLLATE");
    if (name == nullptr || *name == '\0') name = std::getenv("LANG");
    const bool codePointOrder = name == nullptr || *name == '\0' || std::strcmp(name, "C") == 0 ||
                                std::strcmp(name, "POSIX") == 0 || std::strncmp(name, "C.", 2) == 0;
    if (!codePointOrder) collation = newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "", nullptr);
  }
};

const Locales& TheLocales() {
  static const Locales locales;
  return locales;
}

// A code point case folded: to upper, then to lower case, so that letters
// whose cases do not map one to one (the capital and small sharp s) fold
// alike. ASCII folds without the tables, which would cost most of the time
// of sorting a manifest.
wint_t FoldCodePoint(char32_t c, locale_t folding) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  if (folding == nullptr) return c;
  return towlower_l(towupper_l(c, folding), folding);
}

std::wstring Fold(std::u16string_view text, locale_t folding) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    out.push_back(static_cast<wchar_t>(FoldCodePoint(NextCodePoint(text, i), folding)));
  }
  return out;
}

}  // namespace

int CompareTextNoCase(std::u16string_view a, std::u16string_view b) {
  const Locales& locales = TheLocales();
  if (locales.collation == nullptr) {
    // Code point order: the texts are folded as they are read, with no copies.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
      const wint_t x = FoldCodePoint(NextCodePoint(a, i), locales.folding);
      const wint_t y = FoldCodePoint(NextCodePoint(b, j), locales.folding);
      if (x != y) return x < y ? -1 : 1;
    }
    return static_cast<int>(i < a.size()) - static_cast<int>(j < b.size());
  }
  const std::wstring foldedA = Fold(a, locales.folding);
  const std::wstring foldedB = Fold(b, locales.folding);
  const int order = wcscoll_l(foldedA.c_str(), foldedB.c_str(), locales.collation);
  return order != 0 ? order : foldedA.compare(foldedB);
}

}  // namespace platform
