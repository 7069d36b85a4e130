#include "platform/resources.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/stand_in_program.h"
#include "support/temp_folder.h"

namespace {

using platform::Resource;
using platform::ResourceArchive;
using platform::ResourceType;

// The literal is split because a hex escape takes every hex digit that follows: in one piece, the
// E of ELF would become part of \x7f.
const std::string kProgram =
    "\x7f"
    "ELF program bytes that stand in front of the archive";
// The length is given because the data holds zero bytes; without it the string would end after the
// first byte. It counts 4 escaped bytes and 8 letters.
const std::string kSettings("\x01\x00\xff\x00settings", 12);
const std::string kFont = "font file bytes";

// The archive with its CRC made to match its bytes again after a change.
std::string WithMatchingCrc(std::string archive) {
  // The CRC covers everything in front of the 36-byte trailer. The argument must therefore be the
  // archive alone, without the program before it, and at least 36 bytes long.
  const std::size_t bodySize = archive.size() - 36;
  std::uint32_t crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(archive.data()), static_cast<uInt>(bodySize)));
  // Within the trailer the CRC follows 24 bytes of offset and sizes and precedes 8 bytes of magic.
  // It is stored lowest byte first, so 0x11223344 becomes 44 33 22 11.
  for (int i = 0; i < 4; ++i, crc >>= 8) archive[bodySize + 24 + i] = static_cast<char>(crc & 0xFF);
  return archive;
}

// Mixes the kinds of key and content that could go wrong: string ids, a numeric and a named RCDATA
// resource, text outside ASCII, a trailing space and data with zero bytes.
ResourceArchive SampleArchive() {
  ResourceArchive archive;
  archive.Put(platform::StringResource(4, u"Downloading "));
  archive.Put(platform::StringResource(104, u"تحميل %s"));
  archive.Put(Resource{ResourceType::RcData, 64832u, kSettings});
  archive.Put(Resource{ResourceType::RcData, u"TarnwickSerif", kFont});
  return archive;
}

class ResourcesTest : public ::testing::Test {
 protected:
  // A program file carrying the sample archive.
  std::filesystem::path ProgramWithArchive() const {
    const std::filesystem::path program = folder_.Write("program", kProgram);
    // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and this function
    // has to return a path.
    EXPECT_EQ(platform::WriteArchiveInto(program, SampleArchive()), 0);
    return program;
  }

  TempFolder folder_;
};

TEST_F(ResourcesTest, ResourcesReadBackByIdAndByNameInAnyLetterCase) {
  const ResourceArchive archive = ResourceArchive::ReadFrom(ProgramWithArchive());

  EXPECT_EQ(archive.Resources().size(), 4u);
  EXPECT_EQ(archive.LoadString(4), u"Downloading ");
  EXPECT_EQ(archive.LoadString(104), u"تحميل %s");
  EXPECT_EQ(archive.Find(ResourceType::RcData, 64832u), kSettings);
  for (const std::u16string name : {u"TarnwickSerif", u"tarnwickserif", u"TARNWICKSERIF"}) {
    EXPECT_EQ(archive.Find(ResourceType::RcData, name), kFont);
  }
}

TEST_F(ResourcesTest, AbsentResourcesAreNotFoundAndAbsentStringsAreEmpty) {
  const ResourceArchive archive = ResourceArchive::ReadFrom(ProgramWithArchive());

  EXPECT_EQ(archive.LoadString(5), u"");
  EXPECT_EQ(archive.LoadString(64832), u"") << "an RCDATA id is no string";
  EXPECT_FALSE(archive.Find(ResourceType::RcData, 4u)) << "a string id is no RCDATA";
  EXPECT_FALSE(archive.Find(ResourceType::RcData, u"Tarnwick"));
  EXPECT_FALSE(archive.Find(ResourceType::RcData, u"64832")) << "a name is not an id";
}

TEST_F(ResourcesTest, WritingAgainReplacesTheArchiveAndKeepsTheProgram) {
  const std::filesystem::path program = ProgramWithArchive();
  ResourceArchive second;
  second.Put(platform::StringResource(1, u"second"));

  ASSERT_EQ(platform::WriteArchiveInto(program, second), 0);

  // The exact comparison shows that the first archive was removed, not just hidden behind the
  // second.
  EXPECT_EQ(ReadFileBytes(program), kProgram + second.Serialize());
  const ResourceArchive archive = ResourceArchive::ReadFrom(program);
  ASSERT_EQ(archive.Resources().size(), 1u);
  EXPECT_EQ(archive.LoadString(1), u"second");
}

TEST_F(ResourcesTest, ReplaceResourceChangesOneResourceAndKeepsTheOthers) {
  const std::filesystem::path program = ProgramWithArchive();

  // The name differs from the stored one only in letter case, so this replaces the font and the
  // count stays at four. Id 1 below is new and brings it to five.
  ASSERT_EQ(platform::ReplaceResource(program,
                                      Resource{ResourceType::RcData, u"TARNWICKserif", "new font"}),
            0);
  ASSERT_EQ(platform::ReplaceResource(program, Resource{ResourceType::RcData, 1u, "images"}), 0);

  const ResourceArchive archive = ResourceArchive::ReadFrom(program);
  EXPECT_EQ(archive.Resources().size(), 5u);
  EXPECT_EQ(archive.Find(ResourceType::RcData, u"TarnwickSerif"), "new font");
  EXPECT_EQ(archive.Find(ResourceType::RcData, 1u), "images");
  EXPECT_EQ(archive.Find(ResourceType::RcData, 64832u), kSettings);
  EXPECT_EQ(archive.LoadString(104), u"تحميل %s");
  EXPECT_TRUE(ReadFileBytes(program).starts_with(kProgram));
}

TEST_F(ResourcesTest, ReplaceResourceInAMissingFileFailsWithTheSystemError) {
  EXPECT_EQ(platform::ReplaceResource(folder_ / "missing", platform::StringResource(1, u"x")),
            ENOENT);
  // A failed replacement must not leave a new file behind.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

TEST_F(ResourcesTest, DamagedOrMissingArchiveGivesNoResources) {
  // The trailer's last 36 bytes: index offset, index size, archive size,
  // CRC, magic. The last index entry ends in the font's offset and size.
  const std::string good = kProgram + SampleArchive().Serialize();
  const std::size_t archiveStart = kProgram.size();
  auto flipped = [&](std::size_t at) {
    // Works on a copy, so every case starts from the same good bytes. Flipping the lowest bit
    // always changes the byte.
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
  };
  // The index ends right before the trailer, and its last byte is the highest byte of the font's
  // size. Changing it makes the size far larger than the data.
  const std::size_t fontSizeTopByte = good.size() - 36 - 1;
  std::string fontBeyondData = flipped(fontSizeTopByte);
  // Only the archive part is passed on, because the CRC does not cover the program. With a
  // matching CRC, the range of the resource itself is what has to be rejected.
  fontBeyondData = kProgram + WithMatchingCrc(fontBeyondData.substr(archiveStart));
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"empty file", ""},
      {"program without archive", kProgram},
      {"last byte cut off", good.substr(0, good.size() - 1)},
      {"start of the archive cut off", good.substr(archiveStart + 1)},
      {"resource byte changed", flipped(archiveStart)},
      {"index byte changed", flipped(good.size() - 60)},
      {"CRC changed", flipped(good.size() - 9)},
      {"magic changed", flipped(good.size() - 1)},
      {"archive size beyond the file", flipped(good.size() - 13)},
      {"index offset changed", flipped(good.size() - 36)},
      {"resource beyond the data, CRC matching", fontBeyondData},
  };
  const std::filesystem::path recomputed =
      folder_.Write("recomputed", kProgram + WithMatchingCrc(SampleArchive().Serialize()));
  // Guards the case above: if the helper computed a wrong CRC, the oversized font would be
  // rejected for that reason and its range never tested.
  ASSERT_EQ(ResourceArchive::ReadFrom(recomputed).Resources().size(), 4u)
      << "a recomputed CRC of an unchanged archive must match";
  for (const auto& c : cases) {
    const std::filesystem::path file = folder_.Write("damaged", c.content);
    EXPECT_TRUE(ResourceArchive::ReadFrom(file).Resources().empty()) << c.what;
  }
  EXPECT_TRUE(ResourceArchive::ReadFrom(folder_ / "missing").Resources().empty());
}

TEST_F(ResourcesTest, ArchiveAfterAnOldDamagedOneIsStillFound) {
  // Without its first byte the old archive still ends in an intact trailer, but its contents no
  // longer match the size and CRC stated there.
  const std::string damaged = SampleArchive().Serialize().substr(1);
  const std::filesystem::path program = folder_.Write("program", kProgram + damaged);

  ASSERT_EQ(platform::WriteArchiveInto(program, SampleArchive()), 0);

  EXPECT_EQ(ResourceArchive::ReadFrom(program).Resources().size(), 4u);
}

TEST_F(ResourcesTest, ExecutableWithAnArchiveStillRuns) {
  // A real executable is needed here, because the sample program bytes cannot be run.
  const std::filesystem::path program = CopyStandInProgram(folder_.path(), "true");

  ASSERT_EQ(platform::WriteArchiveInto(program, SampleArchive()), 0);

  EXPECT_EQ(RunProgram({program.string()}).exitCode, 0);
  EXPECT_EQ(ResourceArchive::ReadFrom(program).LoadString(104), u"تحميل %s");
  // The name checked is that of a temporary file beside the program, which must be gone after a
  // successful write.
  EXPECT_FALSE(std::filesystem::exists(folder_ / (program.filename().string() + ".resources.tmp")));
}

TEST_F(ResourcesTest, WriteIntoAMissingFileFailsWithTheSystemError) {
  EXPECT_EQ(platform::WriteArchiveInto(folder_ / "missing", SampleArchive()), ENOENT);
}

TEST(OwnResources, TestProgramCarriesNoArchive) {
  EXPECT_TRUE(ResourceArchive::Own().Resources().empty());
  // Equal addresses show that Own() hands out one shared archive instead of a new one for each
  // call.
  EXPECT_EQ(&ResourceArchive::Own(), &ResourceArchive::Own());
}

}  // namespace
