#include "platform/locale_compare.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/code_page.h"

namespace platform {
namespace {

// Case folding comes from the system's invariant tables, whatever the user's
// locale is (a Turkish locale folds "I" like every other one); collation
// comes from the user's locale. A text is folded to upper, then to lower
// case, so that letters whose cases do not map one to one (the capital and
// small sharp s) fold alike. ASCII folds without the tables, which would
// cost most of the time of sorting a manifest.
void Fold(std::u16string_view text, std::u16string& out) {
  out.assign(text);
  bool ascii = true;
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c - u'A' + u'a');
    } else if (c >= 0x80) {
      ascii = false;
    }
  }
  if (ascii || out.size() > static_cast<std::size_t>(INT_MAX)) return;
  const int length = static_cast<int>(out.size());
  for (const DWORD mapping : {DWORD{LCMAP_UPPERCASE}, DWORD{LCMAP_LOWERCASE}}) {
    auto* const text16 = reinterpret_cast<wchar_t*>(out.data());
    // Simple case mappings keep the length, so the text is mapped in place.
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, mapping, text16, length, text16, length, nullptr,
                      nullptr, 0) != length) {
      break;
    }
  }
  // The capital sharp s (Unicode 5.1) is missing from older case tables
  // (Wine's among them): it folds to the small one here.
  for (char16_t& c : out) {
    if (c == u'\u1e9e') c = u'\u00df';
  }
}

// Code point order: a surrogate pair (U+10000 and above) comes after every
// code unit of the Basic Multilingual Plane.
int CompareCodePoints(std::u16string_view a, std::u16string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = NextCodePoint(a, i);
    const char32_t y = NextCodePoint(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  return static_cast<int>(i < a.size()) - static_cast<int>(j < b.size());
}

int Length(const std::u16string& text) {
  return static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
}

}  // namespace

int CompareTextNoCase(std::u16string_view a, std::u16string_view b) {
  // The folded copies are reused from one comparison to the next: a sort
  // makes many.
  thread_local std::u16string foldedA;
  thread_local std::u16string foldedB;
  Fold(a, foldedA);
  Fold(b, foldedB);
  // NORM_IGNORECASE as well, for what the folding above leaves (it maps one
  // code unit at a time); SORT_DIGITSASNUMBERS is not asked for: "10" sorts
  // before "9" as on POSIX systems.
  const int order = CompareStringEx(
      LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, reinterpret_cast<const wchar_t*>(foldedA.data()),
      Length(foldedA), reinterpret_cast<const wchar_t*>(foldedB.data()), Length(foldedB), nullptr,
      nullptr, 0);
  if (order == CSTR_LESS_THAN) return -1;
  if (order == CSTR_GREATER_THAN) return 1;
  // Equal under the collation (or no collation at all): code point order of
  // the folded texts decides, so that only texts that differ in letter case
  // alone are equal.
  return CompareCodePoints(foldedA, foldedB);
}

}  // namespace platform
