/*
 * Checks platform::CompareTextNoCase from four sides: texts that differ only in case compare
 * equal, the order it gives is a strict weak ordering, texts that differ otherwise stay apart, and
 * the empty text comes first. The tests look at the sign of a result and not at its size, so any
 * positive or negative number will do.
 */
#include "platform/locale_compare.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/code_page.h"

namespace {

// Reduces a comparison result to -1, 0 or 1 so that two results can be matched whatever their
// size: 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int Sign(int order) {
  return (order > 0) - (order < 0);
}

struct SameText {
  std::u16string a;
  std::u16string b;
};

// GoogleTest finds this overload through the namespace of SameText and prints a failing pair with
// it, so the two must stay in the same namespace.
void PrintTo(const SameText& c, std::ostream* out) {
  *out << platform::Utf16ToUtf8(c.a) << " / " << platform::Utf16ToUtf8(c.b);
}

class CaseOnlyDifference : public testing::TestWithParam<SameText> {};

TEST_P(CaseOnlyDifference, ComparesEqual) {
  EXPECT_EQ(platform::CompareTextNoCase(GetParam().a, GetParam().b), 0);
  EXPECT_EQ(platform::CompareTextNoCase(GetParam().b, GetParam().a), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, CaseOnlyDifference,
                         testing::Values(SameText{u"Data\\File.TXT", u"data\\file.txt"},
                                         SameText{u"\u00c4rger", u"\u00e4RGER"},    // Ä, ä
                                         SameText{u"STRA\u1e9eE", u"stra\u00dfe"},  // ẞ, ß
                                         SameText{u"\u00c9COLE", u"\u00e9cole"},    // É, é
                                         SameText{u"\u03a9MEGA", u"\u03c9mega"},    // Ω, ω
                                         SameText{u"\U00010400", u"\U00010428"}));  // Deseret

// Every pair and triple of a small set of paths, the non-ASCII ones included,
// keeps the rules of a strict weak ordering.
TEST(CompareTextNoCase, IsAStrictWeakOrdering) {
  const std::vector<std::u16string> texts = {
      u"",        u"a",          u"A",           u"b",       u"B",
      u"\u00c4",  u"\u00e4",     u"Stra\u00dfe", u"STRASSE", u"strasse",
      u"z",       u"Z",          u"a\\b",        u"a.b",     u"ab",
      u"a b",     u"\U0001F600", u"\u00e9cole",  u"ecole",   u"Ecole",
      u"data\\x", u"Data\\X",    u"1",           u"10",      u"9"};
  const auto less = [](const std::u16string& x, const std::u16string& y) {
    return platform::CompareTextNoCase(x, y) < 0;
  };
  // Equivalence is derived from less alone, the way std::sort and the ordered containers see it.
  const auto equivalent = [&](const std::u16string& x, const std::u16string& y) {
    return !less(x, y) && !less(y, x);
  };
  for (const auto& x : texts) {
    EXPECT_FALSE(less(x, x));
    for (const auto& y : texts) {
      // With x and y the same text this also forces the result to 0, the one sign equal to its own
      // negative.
      EXPECT_EQ(Sign(platform::CompareTextNoCase(x, y)), -Sign(platform::CompareTextNoCase(y, x)));
      for (const auto& z : texts) {
        if (less(x, y) && less(y, z)) {
          EXPECT_TRUE(less(x, z));
        }
        // Equivalence has to carry over as well, or sorted ranges and lookups by this order would
        // break.
        if (equivalent(x, y) && equivalent(y, z)) {
          EXPECT_TRUE(equivalent(x, z));
        }
      }
    }
  }
}

TEST(CompareTextNoCase, TextsThatDifferBeyondCaseAreNotEqual) {
  for (const auto& [a, b] :
       std::vector<std::pair<std::u16string, std::u16string>>{{u"a", u"b"},
                                                              {u"a", u"\u00e4"},
                                                              {u"ecole", u"\u00e9cole"},
                                                              {u"a", u"a "},
                                                              {u"Data\\a", u"Data/a"},
                                                              {u"", u"a"}}) {
    EXPECT_NE(platform::CompareTextNoCase(a, b), 0);
  }
}

TEST(CompareTextNoCase, EmptyTextSortsFirst) {
  // A comparison that skipped control characters would take U+0001 for the empty text.
  for (const std::u16string text : {u"a", u" ", u"\u0001", u"\u00e4"}) {
    EXPECT_LT(platform::CompareTextNoCase(u"", text), 0);
    EXPECT_GT(platform::CompareTextNoCase(text, u""), 0);
  }
}

}  // namespace
