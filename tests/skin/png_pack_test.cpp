/*
 * Checks the image pack in both directions: the writer against bytes sealed by hand, the reader
 * against hand-made and written packs. A pack holds the pictures, then 12-byte index records, all
 * masked with the SHA-1 of the plain body, and then that digest. The index has no count: it is
 * read from the end backwards until a record with offset 0. ReadPngPack answers damage with an
 * empty optional, while TPngPack::Load ends the process, so the two need different kinds of test.
 */
#include "skin/png_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pack_fixtures.h"
#include "platform/exception.h"
#include "platform/resources.h"
#include "skin/png_pack_writer.h"
#include "skin_pictures.h"
#include "support/run_program.h"

namespace skin {

// Lets a failed index comparison show id, extra and offset; it must share TEntry's namespace to be
// found.
void PrintTo(const TEntry& entry, std::ostream* out) {
  *out << "{" << entry.id << ", " << entry.extra << ", " << entry.offset << "}";
}

}  // namespace skin

namespace {

using platform::Resource;
using platform::ResourceArchive;
using platform::ResourceType;
using skin::TEntry;

// The length of these files depends on the PNG writer, so the tests work out picture offsets from
// size() instead of writing them as numbers.
const std::string kRed = PngOfColour(QColor(255, 0, 0));
const std::string kGreen = PngOfColour(QColor(0, 255, 0));
const std::string kBlue = PngOfColour(QColor(0, 0, 255));

// The launcher's pack resource: RCDATA 1.
ResourceArchive ArchiveWithPack(const std::string& stored) {
  return ResourceArchive({Resource{ResourceType::RcData, 1u, stored}});
}

// One pixel is enough, as each fixture picture has a single colour.
QColor ColourOf(const skin::PngImage& image) {
  return PixelAt(image.Pixels(), 0, 0);
}

std::uint32_t at(std::size_t offset) {
  return static_cast<std::uint32_t>(offset);
}

// Turns the outcome into text, so that a test can compare the message and still look at the image
// afterwards. Exceptions of other types pass through.
std::string ProblemOf(const skin::TPngPack& pack, std::int32_t id, skin::PngImage& image) {
  try {
    pack.GetImage(id, image);
  } catch (const platform::Exception& error) {
    return error.what();
  }
  return "no error";
}

TEST(PngPack, WriterPutsImagesThenIndexAndScramblesWithTheRepeatedDigest) {
  // The writer puts each picture's length into extra. Hand-made packs below leave it 0 and their
  // pictures still read, so reading must not depend on it.
  const std::string body = kRed + kGreen + PackRecord(7, kRed.size(), 0) +
                           PackRecord(-1, kGreen.size(), static_cast<std::uint32_t>(kRed.size()));
  const std::string digest = Sha1Bytes(body);

  const std::string stored = skin::WritePngPack({{7, kRed}, {-1, kGreen}});

  EXPECT_EQ(stored, SealPack(body));
  ASSERT_GT(body.size(), 41u);
  // The digest has 20 bytes, so byte 20 meets digest[0] again and byte 41 meets digest[41 % 20],
  // which is digest[1].
  EXPECT_EQ(stored[20], static_cast<char>(body[20] ^ digest[0]));
  EXPECT_EQ(stored[41], static_cast<char>(body[41] ^ digest[1]));
}

TEST(PngPack, ReaderUnscramblesAndReadsTheIndexFromTheEndBackwards) {
  const std::string body =
      kRed + kGreen + kBlue + PackRecord(7, 0, 0) +
      PackRecord(-1, 0, static_cast<std::uint32_t>(kRed.size())) +
      PackRecord(3, 0, static_cast<std::uint32_t>(kRed.size() + kGreen.size()));

  const std::optional<skin::PngPackContent> content = skin::ReadPngPack(SealPack(body));

  ASSERT_TRUE(content);
  EXPECT_EQ(content->body, body);
  // The order is the reverse of the body's: the last record comes first, and the one with offset 0
  // closes the list.
  EXPECT_EQ(content->index,
            (std::vector<TEntry>{{3, 0, static_cast<std::uint32_t>(kRed.size() + kGreen.size())},
                                 {-1, 0, static_cast<std::uint32_t>(kRed.size())},
                                 {7, 0, 0}}));
}

TEST(PngPack, SingleImagePackIsOneRecordAndItsIdMinusOneIsFound) {
  skin::TPngPack pack;
  // -1 is an ordinary id, so a lookup cannot use it to mean "not found". The only record has
  // offset 0 and therefore also ends the index.
  pack.Load(ArchiveWithPack(SealPack(kBlue + PackRecord(-1, 0, 0))), 1u);
  skin::PngImage image;
  pack.GetImage(-1, image);

  EXPECT_EQ(pack.Index(), (std::vector<TEntry>{{-1, 0, 0}}));
  EXPECT_EQ(ColourOf(image), QColor(0, 0, 255));
}

TEST(PngPack, OfTwoRecordsWithOneIdTheOneNearerTheEndWins) {
  skin::TPngPack pack;
  // Read backwards, the ids are 1, 2, 1, so blue is met before red. The red record still matters:
  // its offset 0 ends the index.
  pack.Load(ArchiveWithPack(skin::WritePngPack({{1, kRed}, {2, kGreen}, {1, kBlue}})), 1u);
  skin::PngImage one;
  skin::PngImage two;
  pack.GetImage(1, one);
  pack.GetImage(2, two);

  EXPECT_EQ(ColourOf(one), QColor(0, 0, 255));
  EXPECT_EQ(ColourOf(two), QColor(0, 255, 0));
}

TEST(PngPack, FailedRequestsLeaveTheImageAsItWas) {
  // Starts from a colour that the pack loaded below does not hold, so any overwriting shows in the
  // last check.
  skin::PngImage image = skin::PngImage::Read(kRed);
  skin::TPngPack pack;
  EXPECT_EQ(ProblemOf(pack, -1, image), "No such image!") << "before any Load";

  // Record 2 points into the middle of the red picture: not a PNG file there.
  pack.Load(ArchiveWithPack(SealPack(kGreen + PackRecord(1, 0, 0) + PackRecord(2, 0, 3))), 1u);
  EXPECT_EQ(ProblemOf(pack, 99, image), "No such image!");
  // This id is in the index, so the request fails later than the one for 99, at decoding, and with
  // another message.
  EXPECT_EQ(ProblemOf(pack, 2, image), "Invalid PNG file");

  EXPECT_EQ(ColourOf(image), QColor(255, 0, 0));
}

TEST(PngPack, EveryImageIsFoundWhereverItsRecordLiesInTheIndex) {
  // Records out of address order, and one (id 9) that points into the
  // middle of the red picture: red still reads whole, up to the index.
  const ResourceArchive archive =
      ArchiveWithPack(SealPack(kRed + kGreen + kBlue + PackRecord(1, 0, 0) +
                               PackRecord(3, 0, at(kRed.size() + kGreen.size())) +
                               PackRecord(9, 0, 5) + PackRecord(2, 0, at(kRed.size()))));
  skin::TPngPack pack;
  pack.Load(archive, 1u);

  const struct {
    std::int32_t id = 0;
    QColor colour;
  } cases[] = {{1, QColor(255, 0, 0)}, {2, QColor(0, 255, 0)}, {3, QColor(0, 0, 255)}};
  for (const auto& c : cases) {
    skin::PngImage image;
    // Asserted, because ColourOf needs an image that was filled.
    ASSERT_EQ(ProblemOf(pack, c.id, image), "no error") << c.id;
    EXPECT_EQ(ColourOf(image), c.colour) << c.id;
  }
  skin::PngImage image;
  EXPECT_EQ(ProblemOf(pack, 9, image), "Invalid PNG file");
}

TEST(PngPack, AnIndexOfManyRecordsIsReadWhole) {
  std::vector<skin::PackedImage> images;
  images.reserve(300);
  // Neighbouring ids differ in colour, so a lookup that is off by one record shows.
  for (std::int32_t id = 0; id < 300; ++id) images.push_back({id, id % 2 == 0 ? kRed : kGreen});
  skin::TPngPack pack;
  pack.Load(ArchiveWithPack(skin::WritePngPack(images)), 1u);

  EXPECT_EQ(pack.Index().size(), 300u);
  skin::PngImage image;
  // Index order is reversed, so 299 is the first entry and 0 the last. The image is shared between
  // requests and a failed one leaves the old picture in it, hence the assertion before the colour.
  for (const std::int32_t id : {0, 1, 150, 299}) {
    ASSERT_EQ(ProblemOf(pack, id, image), "no error") << id;
    EXPECT_EQ(ColourOf(image), id % 2 == 0 ? QColor(255, 0, 0) : QColor(0, 255, 0)) << id;
  }
}

TEST(PngPack, EachLoadReplacesTheContentAndLoadWithoutNameKeepsIt) {
  const ResourceArchive first = ArchiveWithPack(skin::WritePngPack({{1, kRed}, {2, kGreen}}));
  const ResourceArchive second = ArchiveWithPack(skin::WritePngPack({{3, kBlue}}));
  skin::TPngPack pack;

  pack.Load(first, 1u);
  const std::vector<TEntry> afterFirst = pack.Index();
  // Loading the same pack again must not append: the index stays at two entries.
  pack.Load(first, 1u);
  EXPECT_EQ(pack.Index(), afterFirst);
  EXPECT_EQ(afterFirst.size(), 2u);

  pack.Load(second, 1u);
  // Without a name nothing is read, and the blue picture's entry stays.
  pack.Load(second, std::nullopt);
  skin::PngImage image;
  EXPECT_EQ(pack.Index(), (std::vector<TEntry>{{3, static_cast<std::uint32_t>(kBlue.size()), 0}}));
  EXPECT_EQ(ProblemOf(pack, 1, image), "No such image!");
}

TEST(PngPack, DamagedPacksAreRefused) {
  const std::string good = SealPack(kRed + kGreen + PackRecord(1, 0, 0) +
                                    PackRecord(2, 0, static_cast<std::uint32_t>(kRed.size())));
  // If this pack were refused itself, the cases with one changed byte would pass for the wrong
  // reason.
  ASSERT_TRUE(skin::ReadPngPack(good)) << "the pack the damaged ones start from";
  const std::size_t bodySize = good.size() - 20;
  // Flips one bit of a stored byte. Below bodySize that alters the unmasked body by the same bit,
  // and from bodySize on it alters the digest; either way the two no longer match.
  const auto changed = [&](std::size_t at) {
    std::string bytes = good;
    bytes[at] ^= 0x01;
    return bytes;
  };

  // The cases sealed here carry a matching digest, so only the checks on size and index can refuse
  // them. Eleven characters are one byte short of a record. "abcdef" and one record make 18 bytes:
  // the record starts at 6, its offset 3 does not end the index, and the next step back would
  // reach -6. A red picture with two records ends at kRed.size() + 24, the first offset outside
  // the body.
  const struct {
    const char* damage;
    std::string stored;
  } cases[] = {
      {"empty resource", ""},
      {"shorter than the digest", good.substr(bodySize + 1)},
      {"digest only, empty body", SealPack("")},
      {"body shorter than a record", SealPack("12345678901")},
      {"no record with offset 0", SealPack(PackRecord(1, 0, 5) + PackRecord(2, 0, 7))},
      {"step before the body's start", SealPack("abcdef" + PackRecord(1, 0, 3))},
      {"offset at the body's end",
       SealPack(kRed + PackRecord(1, 0, 0) + PackRecord(2, 0, kRed.size() + 24))},
      {"offset far beyond the body", SealPack(kRed + PackRecord(1, 0, 0xFFFFFFFF))},
      {"first body byte changed", changed(0)},
      {"a body byte in the middle changed", changed(bodySize / 2)},
      {"last body byte changed", changed(bodySize - 1)},
      {"first digest byte changed", changed(bodySize)},
      {"last digest byte changed", changed(good.size() - 1)},
  };
  for (const auto& c : cases) EXPECT_FALSE(skin::ReadPngPack(c.stored)) << c.damage;
}

TEST(PngPackDeathTest, MissingOrDamagedPackEndsTheProcessWithExitCodeOne) {
  // In this style the child process runs the test from its start again instead of going on from a
  // bare fork, which also works when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string damaged = skin::WritePngPack({{-1, kRed}});
  damaged[5] ^= 0x01;
  const ResourceArchive stringsOnly({platform::StringResource(1, u"not a pack")});

  skin::TPngPack pack;
  // The empty pattern accepts any error output, so the exit code alone decides.
  EXPECT_EXIT(pack.Load(ArchiveWithPack(damaged), 1u), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(pack.Load(stringsOnly, 1u), testing::ExitedWithCode(1), "");
}

TEST(ProjectImagePack, LauncherCarriesThePackWithEveryPictureTheWindowAsksFor) {
  if (!std::filesystem::exists(LAUNCHER_SOURCE_DIR "/resources/skin/pack.list")) {
    GTEST_SKIP() << "resources/skin/pack.list does not exist yet";
  }
  const ResourceArchive archive = ResourceArchive::ReadFrom(BuiltProgram("launcher"));
  const std::optional<std::string_view> stored = archive.Find(ResourceType::RcData, 1u);
  ASSERT_TRUE(stored) << "no RCDATA 1 in the launcher";
  // Checked before Load, which would end the whole test program on a damaged pack; the assertion
  // ends just this test.
  ASSERT_TRUE(skin::ReadPngPack(*stored)) << "the built pack is damaged";

  skin::TPngPack pack;
  pack.Load(archive, 1u);
  // The list becomes -1, 50 to 55 and 150 to 155, thirteen ids in all.
  std::vector<std::int32_t> ids = {-1};
  for (const std::int32_t base : {0, 100}) {
    for (std::int32_t id = base + 50; id <= base + 55; ++id) ids.push_back(id);
  }
  for (const std::int32_t id : ids) {
    // A new image for each id, so that a picture from an earlier request cannot hide an empty one.
    skin::PngImage image;
    EXPECT_NO_THROW(pack.GetImage(id, image)) << id;
    EXPECT_FALSE(image.Empty()) << id;
  }
}

}  // namespace
