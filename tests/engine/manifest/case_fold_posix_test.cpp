#include "engine/manifest/case_fold.h"

#include <gtest/gtest.h>
#include <locale.h>  // NOLINT(modernize-deprecated-headers): POSIX newlocale
#include <wctype.h>  // NOLINT(modernize-deprecated-headers): POSIX towlower_l, towupper_l

namespace {

// The engine's own table agrees with the C library's Unicode tables over
// every block it covers: one wrong entry would let two spellings of a name
// pass as two files.
TEST(FoldCase, IsTheLowerCaseOfTheUpperCaseOverTheCoveredBlocks) {
  const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  ASSERT_NE(unicode, nullptr);
  struct Block {
    char16_t first;
    char16_t last;
  };
  for (const Block block : {Block{0x0000, 0x024F}, Block{0x0370, 0x052F}, Block{0x1E00, 0x1EFF}}) {
    for (char32_t c = block.first; c <= block.last; ++c) {
      const auto expected = static_cast<char16_t>(towlower_l(towupper_l(c, unicode), unicode));
      EXPECT_EQ(static_cast<int>(FoldCase(static_cast<char16_t>(c))), static_cast<int>(expected))
          << "U+" << std::hex << static_cast<int>(c);
    }
  }
  freelocale(unicode);
}

}  // namespace
