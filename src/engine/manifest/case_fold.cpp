/*
 * Folds UTF-16 code units through two constant tables, one of ranges that share a pattern and one
 * of single exceptions. A character is tried as ASCII, then against the upper end of the tables,
 * then by binary search among the singles, and last by a walk over the ranges; what matches
 * nowhere is returned unchanged. No locale or mutable state takes part, so equal input gives equal
 * output on any thread.
 */
#include "engine/manifest/case_fold.h"

#include <algorithm>
#include <array>

namespace {

// How the characters of a range fold: all by one offset, or those of one
// parity (the capitals of alternating pairs) to the next code point.
enum class Fold { kOffset, kEvenToNext, kOddToNext };

// Both ends are inclusive. The offset is signed because some capitals lie above their small
// letters: 0x03FD with -0x82 gives 0x037B.
struct Range {
  char16_t first = 0;
  char16_t last = 0;
  Fold fold = Fold::kOffset;
  int offset = 0;  // for kOffset
};

// The last range must keep the highest end, since FoldCase takes it as the limit of both tables.
// Gaps are deliberate: 0x00D7 is the multiplication sign, and 0x0130 and 0x0131 break the even-odd
// pattern and stand in kSingles instead. No code point is in both tables.
constexpr std::array kRanges = {
    Range{0x00C0, 0x00D6, Fold::kOffset, 0x20},  // À-Ö
    Range{0x00D8, 0x00DE, Fold::kOffset, 0x20},  // Ø-Þ
    Range{0x0100, 0x012F, Fold::kEvenToNext},   Range{0x0132, 0x0137, Fold::kEvenToNext},
    Range{0x0139, 0x0148, Fold::kOddToNext},    Range{0x014A, 0x0177, Fold::kEvenToNext},
    Range{0x0179, 0x017E, Fold::kOddToNext},    Range{0x0182, 0x0185, Fold::kEvenToNext},
    Range{0x01A0, 0x01A5, Fold::kEvenToNext},   Range{0x01CD, 0x01DC, Fold::kOddToNext},
    Range{0x01DE, 0x01EF, Fold::kEvenToNext},   Range{0x01F8, 0x021F, Fold::kEvenToNext},
    Range{0x0222, 0x0233, Fold::kEvenToNext},   Range{0x0246, 0x024F, Fold::kEvenToNext},
    Range{0x0370, 0x0373, Fold::kEvenToNext},   Range{0x0388, 0x038A, Fold::kOffset, 0x25},  // Έ-Ί
    Range{0x038E, 0x038F, Fold::kOffset, 0x3F},  // Ύ-Ώ
    Range{0x0391, 0x03A1, Fold::kOffset, 0x20},  // Α-Ρ
    Range{0x03A3, 0x03AB, Fold::kOffset, 0x20},  // Σ-Ϋ
    Range{0x03D8, 0x03EF, Fold::kEvenToNext},   Range{0x03FD, 0x03FF, Fold::kOffset, -0x82},  // Ͻ-Ͽ
    Range{0x0400, 0x040F, Fold::kOffset, 0x50},  // Ѐ-Џ
    Range{0x0410, 0x042F, Fold::kOffset, 0x20},  // А-Я
    Range{0x0460, 0x0481, Fold::kEvenToNext},   Range{0x048A, 0x04BF, Fold::kEvenToNext},
    Range{0x04C1, 0x04CE, Fold::kOddToNext},    Range{0x04D0, 0x052F, Fold::kEvenToNext},
    Range{0x1E00, 0x1E95, Fold::kEvenToNext},   Range{0x1EA0, 0x1EFF, Fold::kEvenToNext},
};

// One exact mapping. Several sources may share a target, as 0x01C4 and 0x01C5 both give 0x01C6,
// and a target may lie beyond the last range, as 0x2C65 does.
struct Single {
  char16_t from;
  char16_t to;
};

// The characters that fold outside any range's pattern, by code point.
constexpr std::array kSingles = {
    Single{0x00B5, 0x03BC}, Single{0x0130, 0x0069}, Single{0x0131, 0x0069}, Single{0x0178, 0x00FF},
    Single{0x017F, 0x0073}, Single{0x0181, 0x0253}, Single{0x0186, 0x0254}, Single{0x0187, 0x0188},
    Single{0x0189, 0x0256}, Single{0x018A, 0x0257}, Single{0x018B, 0x018C}, Single{0x018E, 0x01DD},
    Single{0x018F, 0x0259}, Single{0x0190, 0x025B}, Single{0x0191, 0x0192}, Single{0x0193, 0x0260},
    Single{0x0194, 0x0263}, Single{0x0196, 0x0269}, Single{0x0197, 0x0268}, Single{0x0198, 0x0199},
    Single{0x019C, 0x026F}, Single{0x019D, 0x0272}, Single{0x019F, 0x0275}, Single{0x01A6, 0x0280},
    Single{0x01A7, 0x01A8}, Single{0x01A9, 0x0283}, Single{0x01AC, 0x01AD}, Single{0x01AE, 0x0288},
    Single{0x01AF, 0x01B0}, Single{0x01B1, 0x028A}, Single{0x01B2, 0x028B}, Single{0x01B3, 0x01B4},
    Single{0x01B5, 0x01B6}, Single{0x01B7, 0x0292}, Single{0x01B8, 0x01B9}, Single{0x01BC, 0x01BD},
    Single{0x01C4, 0x01C6}, Single{0x01C5, 0x01C6}, Single{0x01C7, 0x01C9}, Single{0x01C8, 0x01C9},
    Single{0x01CA, 0x01CC}, Single{0x01CB, 0x01CC}, Single{0x01F1, 0x01F3}, Single{0x01F2, 0x01F3},
    Single{0x01F4, 0x01F5}, Single{0x01F6, 0x0195}, Single{0x01F7, 0x01BF}, Single{0x0220, 0x019E},
    Single{0x023A, 0x2C65}, Single{0x023B, 0x023C}, Single{0x023D, 0x019A}, Single{0x023E, 0x2C66},
    Single{0x0241, 0x0242}, Single{0x0243, 0x0180}, Single{0x0244, 0x0289}, Single{0x0245, 0x028C},
    Single{0x0376, 0x0377}, Single{0x037F, 0x03F3}, Single{0x0386, 0x03AC}, Single{0x038C, 0x03CC},
    Single{0x03C2, 0x03C3}, Single{0x03CF, 0x03D7}, Single{0x03D0, 0x03B2}, Single{0x03D1, 0x03B8},
    Single{0x03D5, 0x03C6}, Single{0x03D6, 0x03C0}, Single{0x03F0, 0x03BA}, Single{0x03F1, 0x03C1},
    Single{0x03F4, 0x03B8}, Single{0x03F5, 0x03B5}, Single{0x03F7, 0x03F8}, Single{0x03F9, 0x03F2},
    Single{0x03FA, 0x03FB}, Single{0x04C0, 0x04CF}, Single{0x1E9B, 0x1E61}, Single{0x1E9E, 0x00DF},
};

// The binary search in FoldCase needs this order; an entry added in the wrong place stops the
// build instead of being missed at run time.
static_assert(std::ranges::is_sorted(kSingles, {}, &Single::from));

}  // namespace

char16_t FoldCase(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
  // The limit is 0x1EFF, so surrogates leave here too. A single added above it would never be
  // reached unless a range extends the limit.
  if (c > kRanges.back().last) return c;
  const auto single = std::ranges::lower_bound(kSingles, c, {}, &Single::from);
  // lower_bound yields the first entry not below c, which need not be c itself: 0x0132 lands on
  // 0x0178 and goes on to the ranges.
  if (single != kSingles.end() && single->from == c) return single->to;
  for (const Range& range : kRanges) {
    if (c < range.first || c > range.last) continue;
    switch (range.fold) {
      case Fold::kOffset:
        return static_cast<char16_t>(c + range.offset);
      case Fold::kEvenToNext:
        // The capital is the even one of each pair: 0x0100 becomes 0x0101, while 0x0101 is already
        // folded and stays.
        return c % 2 == 0 ? static_cast<char16_t>(c + 1) : c;
      case Fold::kOddToNext:
        // Here the capital is odd: 0x0139 becomes 0x013A, and 0x013A stays.
        return c % 2 == 1 ? static_cast<char16_t>(c + 1) : c;
    }
  }
  return c;
}

std::u16string FoldCase(std::u16string_view text) {
  std::u16string folded(text);
  // One unit always gives one unit, so the length and positions are kept: 0x1E9E becomes a single
  // 0x00DF, not "ss".
  for (char16_t& c : folded) c = FoldCase(c);
  return folded;
}
