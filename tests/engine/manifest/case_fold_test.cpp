#include "engine/manifest/case_fold.h"

#include <gtest/gtest.h>

namespace {

TEST(FoldCase, FoldsEverySpellingOfALetterAlikeAndLeavesOtherScriptsAlone) {
  EXPECT_EQ(FoldCase(u"Maps\\A.PAK"), u"maps\\a.pak");
  EXPECT_EQ(FoldCase(u"\u00c4RGER \u03a3\u03c3\u03c2 \u0416\u0436 \u017f"),
            u"\u00e4rger \u03c3\u03c3\u03c3 \u0436\u0436 s");
  EXPECT_EQ(FoldCase(u"STRA\u1e9eE"), u"stra\u00dfe");
  // Armenian capitals and a surrogate pair stay as they are.
  EXPECT_EQ(FoldCase(u"\u0531\U00010400"), u"\u0531\U00010400");
}

}  // namespace
