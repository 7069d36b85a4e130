/*
 * Pins down the manifest's file record: how 32 hexadecimal digits become its sixteen hash bytes,
 * what a default record holds, and how FileLess orders records by path. Digest texts go through
 * ParseHash directly, and the refused ones through the constructor as well, so both ways in have
 * to raise the same message. The ordering tests build their records with WithPath and check
 * FileLess both by itself and as the order of a std::set.
 */
#include "engine/manifest/file_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace {

using Digest = std::array<std::uint8_t, 16>;

// Byte k is 0x11 * k, so a skipped, repeated or misplaced byte shows up in the comparison.
constexpr Digest kCountingDigest = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                    0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

struct DigestCase {
  const char* text;
  Digest digest;
};

// GoogleTest finds this by argument-dependent lookup, so a failure names the digest text instead
// of dumping the struct's bytes.
void PrintTo(const DigestCase& c, std::ostream* out) {
  *out << c.text;
}

class ValidDigest : public testing::TestWithParam<DigestCase> {};

TEST_P(ValidDigest, FillsTheSixteenBytesHighDigitFirst) {
  File entry;
  ParseHash(entry, GetParam().text);
  EXPECT_EQ(entry.hash, GetParam().digest);
}

// The two digits of each counting byte are equal and cannot reveal a swap. The last case can: f0
// and 01 would turn into 0f and 10.
INSTANTIATE_TEST_SUITE_P(
    Digests, ValidDigest,
    testing::Values(DigestCase{"00112233445566778899aabbccddeeff", kCountingDigest},
                    DigestCase{"00112233445566778899AABBCCDDEEFF", kCountingDigest},
                    DigestCase{"00112233445566778899aAbBcCdDeEfF", kCountingDigest},
                    DigestCase{"f0000000000000000000000000000001",
                               {0xf0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}}));

class InvalidDigest : public testing::TestWithParam<std::string> {};

TEST_P(InvalidDigest, RaisesInvalidHashWithTheTextAsReceived) {
  File entry;
  // Differs from the zeros of a default record, so a hash that was cleared or partly written is
  // noticed below.
  entry.hash.fill(0x5a);
  try {
    ParseHash(entry, GetParam());
    FAIL() << "accepted " << GetParam();
  } catch (const platform::Exception& error) {
    EXPECT_EQ(std::string(error.what()), "Invalid hash: " + GetParam());
  }
  // The text ending in "ee f" has fifteen good bytes before its fault; none of them may reach the
  // record.
  Digest untouched;
  untouched.fill(0x5a);
  EXPECT_EQ(entry.hash, untouched);
}

TEST_P(InvalidDigest, RaisesFromTheConstructorToo) {
  try {
    File(false, false, u"a", GetParam(), 1, 0.0);
    FAIL() << "accepted " << GetParam();
  } catch (const platform::Exception& error) {
    EXPECT_EQ(std::string(error.what()), "Invalid hash: " + GetParam());
  }
}

// Apart from the empty text and the two wrong lengths, the texts are 32 bytes long, so only the
// digit check can refuse them. The last has 28 digits, two bytes for one letter, and "ff", which
// stands in its own literal because \xa4 would otherwise take in those digits.
INSTANTIATE_TEST_SUITE_P(Digests, InvalidDigest,
                         testing::Values("",                                   // absent
                                         "00112233445566778899aabbccddeef",    // 31 digits
                                         "00112233445566778899aabbccddeeff0",  // 33 digits
                                         "g0112233445566778899aabbccddeeff",   // high digit
                                         "0g112233445566778899aabbccddeeff",   // low digit
                                         "00112233445566778899aabbccddee f",
                                         "0x112233445566778899aabbccddeeff",
                                         "00112233445566778899aabbccdd\xc3\xa4"
                                         "ff"));

TEST(FileRecord, ConstructorKeepsTheParsedValuesInOrder) {
  const File entry(true, true, u"Data\\a.txt", "00112233445566778899AABBCCDDEEFF", 42, 1.5);
  EXPECT_TRUE(entry.critical);
  EXPECT_TRUE(entry.once);
  EXPECT_EQ(entry.path, u"Data\\a.txt");
  EXPECT_EQ(entry.hash, kCountingDigest);
  EXPECT_EQ(entry.size, 42);
  EXPECT_EQ(entry.timestamp, 1.5);
}

TEST(FileRecord, DefaultRecordIsTheEndMarker) {
  const File entry;
  EXPECT_FALSE(entry.critical);
  EXPECT_FALSE(entry.once);
  EXPECT_TRUE(entry.path.empty());
  EXPECT_EQ(entry.hash, Digest{});
  EXPECT_EQ(entry.size, 0);
  EXPECT_EQ(entry.timestamp, 0.0);
  EXPECT_TRUE(entry.IsEndMarker());
}

File WithPath(std::u16string path) {
  File entry;
  entry.path = std::move(path);
  return entry;
}

TEST(FileLess, PathsThatDifferOnlyInLetterCaseAreTheSameEntry) {
  const FileLess less;
  for (const auto& [a, b] : std::vector<std::pair<std::u16string, std::u16string>>{
           {u"Data\\File.TXT", u"data\\file.txt"}, {u"\u00c4.bin", u"\u00e4.BIN"}}) {
    // std::set treats two records as one entry when neither is less than the other, so both
    // directions are checked.
    EXPECT_FALSE(less(WithPath(a), WithPath(b)));
    EXPECT_FALSE(less(WithPath(b), WithPath(a)));
  }
  std::set<File, FileLess> entries;
  EXPECT_TRUE(entries.insert(WithPath(u"Data\\A.txt")).second);
  EXPECT_FALSE(entries.insert(WithPath(u"DATA\\a.TXT")).second);
  EXPECT_EQ(entries.begin()->path, u"Data\\A.txt");
}

TEST(FileLess, EmptyPathSortsBeforeEveryOtherPath) {
  const FileLess less;
  // U+0001 is the lowest code unit above zero, the closest rival to an empty path.
  for (const std::u16string path : {u"a", u" ", u"\u0001", u"!"}) {
    EXPECT_TRUE(less(WithPath(u""), WithPath(path)));
    EXPECT_FALSE(less(WithPath(path), WithPath(u"")));
  }
  EXPECT_FALSE(less(WithPath(u""), WithPath(u"")));
}

TEST(FileLess, OrdersByPathIgnoringCase) {
  const std::set<File, FileLess> entries = {WithPath(u"b"), WithPath(u"C"), WithPath(u"A"),
                                            WithPath(u"")};
  std::vector<std::u16string> order;
  for (const File& entry : entries) order.push_back(entry.path);
  // By plain code units "C" (0x43) would come before "b" (0x62); with case ignored it comes after.
  EXPECT_EQ(order, (std::vector<std::u16string>{u"", u"A", u"b", u"C"}));
}

}  // namespace
