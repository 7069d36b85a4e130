/*
 * Checks that a resource archive at the end of a Windows program is still found, and can be
 * replaced, when a certificate table follows it. Program() builds minimal PE headers and a few
 * bytes of content, a test may append a serialized archive, and Signed() then adds padding and the
 * table and fills in the header fields that point to it. FindCertificateTable() takes such bytes
 * directly, while the archive functions read and write them as a file in a temporary folder. Loops
 * over PE32 and PE32+ cover the two places where the data directories can start.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/certificate_table.h"
#include "platform/resources.h"
#include "support/temp_folder.h"

// Resources of Windows programs signed with Authenticode, on headers written
// byte by byte: the layouts signing leaves and hostile ones.

namespace {

using platform::CertificateTable;
using platform::FindCertificateTable;
using platform::ResourceArchive;

constexpr std::size_t kPeSignature = 0x80;
// The 4-byte signature and the 20-byte file header come first, so the optional header starts at
// 0x80 + 24 = 0x98.
constexpr std::size_t kOptionalHeader = kPeSignature + 4 + 20;
// The checksum lies 64 bytes into the optional header in PE32 and PE32+ alike, here at 0xD8, so
// PeKind needs no field for it.
constexpr std::size_t kChecksum = kOptionalHeader + 64;
constexpr std::size_t kHeadersSize = 0x200;
constexpr std::uint32_t kSignedChecksum = 0x0001F00D;
const std::string kTable = "certificate table, 32 bytes long";

struct PeKind {
  const char* name;
  std::uint16_t magic;
  std::size_t directories;  // where the data directories start in the optional header
};
constexpr PeKind kPe32{"PE32", 0x10B, 96};
constexpr PeKind kPe32Plus{"PE32+", 0x20B, 112};

std::size_t SecurityEntry(const PeKind& kind) {
  // A directory entry takes 8 bytes and the security entry has index 4, so four others precede it:
  // 0x98 + 96 + 32 = 0x118 for PE32 and 0x128 for PE32+.
  return kOptionalHeader + kind.directories + 4 * 8;
}

// Stores the low `size` bytes of value lowest first, as PE fields are laid out: 0x4550 in 4 bytes
// becomes "PE" and two zeros. It overwrites in place and never grows the string, so at + size must
// not pass its end.
void Put(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An unsigned program: PE headers with 16 data directories, then its code.
std::string Program(const PeKind& kind) {
  // Fields not set below stay zero, among them the checksum and the security entry. The writing
  // test relies on this when it compares a file stripped of its signature with these bytes.
  std::string bytes(kHeadersSize, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  Put(bytes, 0x3C, kPeSignature, 4);
  Put(bytes, kPeSignature, 0x00004550, 4);
  // The optional header's size covers all 16 directories: 96 + 128 = 224 bytes for PE32, 240 for
  // PE32+.
  Put(bytes, kPeSignature + 4 + 16, kind.directories + 16 * 8, 2);
  Put(bytes, kOptionalHeader, kind.magic, 2);
  // The number of directories is stored in the 4 bytes right before the first of them.
  Put(bytes, kOptionalHeader + kind.directories - 4, 16, 4);
  return bytes + "the program's code and data";
}

// The file as signing leaves it: zero bytes up to `padding`, the table, and
// the header fields that name it.
std::string Signed(const PeKind& kind, std::string file, std::size_t padding) {
  file.append(padding, '\0');
  // This has to run between the padding and the table: file.size() is then exactly the offset at
  // which the table will start.
  Put(file, SecurityEntry(kind), file.size(), 4);
  Put(file, SecurityEntry(kind) + 4, kTable.size(), 4);
  Put(file, kChecksum, kSignedChecksum, 4);
  return file + kTable;
}

ResourceArchive SampleArchive() {
  ResourceArchive archive;
  archive.Put(platform::StringResource(4, u"Downloading "));
  archive.Put(platform::Resource{platform::ResourceType::RcData, u"TarnwickSerif", "font"});
  return archive;
}

TEST(SignedResources, TheTableIsFoundWithTheHeaderFieldsThatDescribeIt) {
  for (const PeKind& kind : {kPe32, kPe32Plus}) {
    // 512 header bytes, 27 bytes of content and 3 of padding put the table at offset 542 in a file
    // of 574 bytes.
    const std::string file = Signed(kind, Program(kind), 3);

    const std::optional<CertificateTable> table = FindCertificateTable(file);

    ASSERT_TRUE(table) << kind.name;
    EXPECT_EQ(table->offset, file.size() - kTable.size()) << kind.name;
    EXPECT_EQ(table->securityEntry, SecurityEntry(kind)) << kind.name;
    EXPECT_EQ(table->checksumField, kChecksum) << kind.name;
  }
}

TEST(SignedResources, TheArchiveIsReadInFrontOfTheTableAfterAnyAlignmentPadding) {
  TempFolder folder;
  for (const PeKind& kind : {kPe32, kPe32Plus}) {
    for (const std::size_t padding : {0, 1, 7}) {
      const std::filesystem::path file = folder.Write(
          "signed.exe", Signed(kind, Program(kind) + SampleArchive().Serialize(), padding));

      const ResourceArchive archive = ResourceArchive::ReadFrom(file);

      EXPECT_TRUE(platform::CarriesSignature(file)) << kind.name << " padding " << padding;
      EXPECT_EQ(archive.LoadString(4), u"Downloading ") << kind.name << " padding " << padding;
      EXPECT_EQ(archive.Resources().size(), 2u) << kind.name << " padding " << padding;
    }
  }
}

TEST(SignedResources, OnlyZeroBytesCountAsPaddingInFrontOfTheTable) {
  TempFolder folder;
  // "xyz" stands between the archive and the table, so the bytes in front of the table no longer
  // end in an archive.
  const std::string file =
      Signed(kPe32Plus, Program(kPe32Plus) + SampleArchive().Serialize() + "xyz", 0);

  EXPECT_TRUE(ResourceArchive::ReadFrom(folder.Write("signed.exe", file)).Resources().empty());
}

TEST(SignedResources, WritingRemovesTheSignatureAndItsHeaderFieldsAndKeepsTheProgram) {
  TempFolder folder;
  for (const PeKind& kind : {kPe32, kPe32Plus}) {
    const std::string program = Program(kind);
    for (const std::string& old : {std::string(), SampleArchive().Serialize()}) {
      // Padding is added only behind an old archive. The comparison below then shows that archive,
      // padding and table all went, while without an archive just the table has to go.
      const std::filesystem::path file =
          folder.Write("signed.exe", Signed(kind, program + old, old.empty() ? 0 : 5));
      ResourceArchive second;
      second.Put(platform::StringResource(1, u"second"));

      ASSERT_EQ(platform::WriteArchiveInto(file, second), 0);

      // `program` still has zeros in its checksum and security entry, so equal bytes prove that
      // both fields were cleared as well as the table cut off.
      EXPECT_EQ(ReadFileBytes(file), program + second.Serialize())
          << kind.name << (old.empty() ? " without" : " with") << " an archive before";
      EXPECT_FALSE(platform::CarriesSignature(file));
      EXPECT_EQ(ResourceArchive::ReadFrom(file).LoadString(1), u"second");
    }
  }
}

TEST(SignedResources, HostileOrOddHeadersReadAsAnUnsignedFileWithoutAnArchive) {
  const std::string good = Signed(kPe32Plus, Program(kPe32Plus) + SampleArchive().Serialize(), 2);
  const std::size_t entry = SecurityEntry(kPe32Plus);
  const std::size_t tableOffset = good.size() - kTable.size();
  auto with = [](std::string bytes, std::size_t at, std::uint64_t value, int size) {
    Put(bytes, at, value, size);
    return bytes;
  };
  // The security entry naming a table at `offset` of `size` bytes.
  auto table = [&](std::uint64_t offset, std::uint64_t size) {
    // The default arguments of a valid file would be tableOffset and 32, whose sum is the file
    // size; the cases below break that sum or keep it with an offset that makes no sense.
    return with(with(good, entry, offset, 4), entry + 4, size, 4);
  };
  // Each case changes one thing in a file that reads well. A header size of 112 + 32 = 144 stops
  // right where the security entry begins, and a count of four leaves out index 4. In the wrapping
  // case 0xFFFFFFFF + size + 1 is the file size again in 32 bits, so only a wider sum tells it
  // apart.
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"no MZ", with(good, 0, 'X', 1)},
      {"PE signature offset past the end", with(good, 0x3C, 0xFFFFFFF0, 4)},
      {"PE signature cut by the end", with(good, 0x3C, good.size() - 2, 4)},
      {"no PE signature", with(good, kPeSignature, 'X', 1)},
      {"unknown optional header", with(good, kOptionalHeader, 0x107, 2)},
      {"optional header too short for the security entry",
       with(good, kPeSignature + 4 + 16, kPe32Plus.directories + 4 * 8, 2)},
      {"four data directories", with(good, kOptionalHeader + kPe32Plus.directories - 4, 4, 4)},
      {"table past the end", table(tableOffset, kTable.size() + 1)},
      {"table ending before the end", table(tableOffset, kTable.size() - 1)},
      {"table of no bytes at the end", table(good.size(), 0)},
      {"table inside the headers", table(0x10, good.size() - 0x10)},
      {"table offset and size wrapping around 32 bits", table(0xFFFFFFFF, good.size() + 1)},
      {"headers cut in the PE signature offset", good.substr(0, 0x3E)},
      {"headers cut in the file header", good.substr(0, kPeSignature + 10)},
      {"headers cut in the security entry", good.substr(0, entry + 6)},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    const std::filesystem::path file = folder.Write("odd.exe", c.content);
    EXPECT_FALSE(FindCertificateTable(c.content)) << c.what;
    EXPECT_FALSE(platform::CarriesSignature(file)) << c.what;
    EXPECT_TRUE(ResourceArchive::ReadFrom(file).Resources().empty()) << c.what;
  }
  // The unchanged file must give both resources; otherwise the cases above could pass because of a
  // mistake in the common base.
  ASSERT_EQ(ResourceArchive::ReadFrom(folder.Write("good.exe", good)).Resources().size(), 2u);
}

}  // namespace
