#include "engine/run/partial_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/run/download_phase.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

File Entry(const std::u16string& path, std::int64_t size) {
  return {false, false, path, "00112233445566778899aabbccddeeff", size, 1.0};
}

constexpr std::int64_t kLarge = kLargeEntrySize + 1;

// What one run records is what the next one reads, and with a manifest that
// no longer names the entries, every file recorded goes.
TEST(PartialFiles, ANextRunRemovesWhatAnEarlierOneRecorded) {
  TempFolder folder;
  const platform::RootFolder root = platform::RootFolder::Open(folder.path());
  const std::vector<std::string> leftovers = {"maps/big.dat.part", "maps/big.dat.bz2.part",
                                              "a.txt.part", "launcher.part", "launcher.new.part"};
  for (const std::string& name : leftovers) folder.Write(name, "partial");

  PartialFiles(root).Record(
      {Entry(u"maps\\big.dat", kLarge), Entry(u"a.txt", 10), Entry(u"launcher", 10), File()},
      u"launcher");
  ASSERT_TRUE(fs::exists(folder / PartialFiles::kListFileName));

  PartialFiles(root).Sweep({Entry(u"other.txt", 10)}, File());

  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(folder / name)) << name;
  EXPECT_FALSE(fs::exists(folder / PartialFiles::kListFileName));
  EXPECT_TRUE(fs::exists(folder / "maps"));
}

// A saved stream of a large entry still in the manifest is kept for the
// download to go on from; a name that is a file of the manifest itself, or
// that is no partial file at all (a list someone edited), is never removed.
TEST(PartialFiles, TheSweepKeepsWhatTheManifestStillUses) {
  TempFolder folder;
  const platform::RootFolder root = platform::RootFolder::Open(folder.path());
  struct Case {
    std::string name;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"big.dat.bz2.part", true},     // big.dat is still a large entry
      {"big.dat.part", false},        // a temporary is never used again
      {"gone.dat.bz2.part", false},   // gone.dat left the manifest
      {"small.dat.bz2.part", false},  // small.dat travels in batches now
      {"shipped.part", true},         // an entry of the manifest
      {"notes.txt", true},            // not a partial file
  };
  std::string list;
  for (const Case& item : cases) {
    folder.Write(item.name, "bytes");
    list += item.name + '\0';
  }
  folder.Write(PartialFiles::kListFileName, list);

  PartialFiles(root).Sweep(
      {Entry(u"big.dat", kLarge), Entry(u"small.dat", 10), Entry(u"shipped.part", 10)}, File());

  for (const Case& item : cases) EXPECT_EQ(fs::exists(folder / item.name), item.kept) << item.name;
  // Only the saved stream is still listed.
  EXPECT_EQ(ReadFileBytes(folder / PartialFiles::kListFileName),
            std::string("big.dat.bz2.part\0", 17));
}

}  // namespace
