/*
 * Runs the check phase on real temporary folders and compares the list it leaves behind: entries
 * whose local file is current are gone, those to download remain, followed by an end marker with
 * an empty path. The fixture's Check works on its own copy of the list and drains the window
 * before returning, so the posted progress can be read right after it. The byte total in the
 * shared run object must match the entries that remain. The last tests call ComputeFileMd5
 * directly, for its digests and its behaviour on errors.
 */
#include "engine/run/check_phase.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/run/check_phase_fixture.h"
#include "engine/run/file_md5.h"
#include "support/links.h"
#include "support/message_recorder.h"
#include "support/temp_folder.h"
#include "support/this_system.h"

namespace {

using namespace check_phase_test;

// The high half of each byte comes first, so 0x5d becomes 5d, in lower case like the expected
// digests.
std::string Hex(const std::array<std::uint8_t, 16>& digest) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : digest) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

struct DecisionCase {
  const char* name;
  std::optional<std::string> localContent;  // none: no local file
  bool once;
  bool critical;
  CheckMode mode;
  double timestamp;
  bool downloaded;
};

// Each entry carries the digest of "hello", so that content is current and "other" is not.
// Existence is decisive first, then the once flag, which accepts whatever content is there. A
// critical file is compared by digest even in a quick check; other files are then judged by
// timestamp alone.
TEST_F(CheckPhaseTest, DecidesEachEntryByExistenceFlagsDigestOrTimestamp) {
  // NaN is neither above the stored timestamp nor at most equal to it; such an entry must be
  // downloaded.
  const double nan = std::nan("");
  const DecisionCase cases[] = {
      {"missing once-file", std::nullopt, true, false, CheckMode::Full, 50.0, true},
      {"missing critical file", std::nullopt, false, true, CheckMode::Quick, 50.0, true},
      {"missing file, quick check", std::nullopt, false, false, CheckMode::Quick, 50.0, true},
      {"once-file with other content and newer timestamp", "other", true, false, CheckMode::Full,
       500.0, false},
      {"critical file, same digest, quick check", "hello", false, true, CheckMode::Quick, 500.0,
       false},
      {"critical file, other digest, quick check", "other", false, true, CheckMode::Quick, 50.0,
       true},
      {"full check, same digest", "hello", false, false, CheckMode::Full, 500.0, false},
      {"full check, other digest", "other", false, false, CheckMode::Full, 50.0, true},
      {"quick check, timestamp equal to stored, other content", "other", false, false,
       CheckMode::Quick, kStored, false},
      {"quick check, newer timestamp, identical content", "hello", false, false, CheckMode::Quick,
       100.5, true},
      {"quick check, NaN timestamp", "hello", false, false, CheckMode::Quick, nan, true},
      {"neither quick nor full check", "hello", false, false, CheckMode::CriticalOnly, 50.0, true},
  };
  for (const DecisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case wrote. Removing a file that does not exist is no error, so
    // this also works in the first round.
    std::filesystem::remove(folder / "dir/file.bin");
    if (c.localContent) folder.Write("dir/file.bin", *c.localContent);

    // The manifest size of 7 differs from the five bytes of "hello", yet that file is found
    // current: a differing size alone causes no download.
    const std::vector<File> list =
        Check({Entry(u"dir\\file.bin", 7, c.critical, c.once, c.timestamp)}, c.mode);

    // Two means the entry and the end marker. When nothing is left to download the list is empty
    // and has no marker either.
    EXPECT_EQ(list.size(), c.downloaded ? 2u : 0u);
    // The same run object serves all cases, so this also shows that the total starts afresh in
    // each check.
    EXPECT_EQ(run.bytesToReceive, c.downloaded ? 7 : 0);
  }
  EXPECT_TRUE(messages.Lines().empty());
}

// From a b c D E f the first swap gives D b c a E f and the second D E c a b f. Dropping f leaves
// a behind c, so the order of non-critical entries is not the manifest's.
TEST_F(CheckPhaseTest, KeepsCriticalEntriesFirstAndTheOthersInSwapOrder) {
  folder.Write("f", "anything");  // a present once-file: current, removed
  const std::vector<File> list =
      Check({Entry(u"a", 1), Entry(u"b", 2), Entry(u"c", 4), Entry(u"D", 8, true),
             Entry(u"E", 16, true), Entry(u"f", 32, false, true)},
            CheckMode::Full);

  // D changes places with a, then E with b.
  EXPECT_EQ(Paths(list), (std::vector<std::u16string>{u"D", u"E", u"c", u"a", u"b", u""}));
  EXPECT_TRUE(list.back().IsEndMarker());
  // The sizes are powers of two, so the sum of 31 tells which entries were counted; the 32 of f is
  // missing.
  EXPECT_EQ(run.bytesToReceive, 1 + 2 + 4 + 8 + 16);
}

TEST_F(CheckPhaseTest, ManifestEntryOfSizeZeroStopsEveryChecker) {
  // All four files exist and all four entries are once-files, so without the stop each would be
  // removed as current. That b and c remain shows they were not examined.
  for (const char* name : {"a", "zero", "b", "c"}) folder.Write(name, "anything");
  const std::vector<File> list = Check({Entry(u"a", 1, false, true), Entry(u"zero", 0, false, true),
                                        Entry(u"b", 2, false, true), Entry(u"c", 4, false, true)},
                                       CheckMode::Full);

  // The once-files behind the zero entry are never examined, so they stay.
  EXPECT_EQ(Paths(list), (std::vector<std::u16string>{u"b", u"c", u""}));
  EXPECT_EQ(run.bytesToReceive, 6);
  // Only a moves the bar; the zero entry ends the check without counting as a step.
  EXPECT_EQ(window.controls().Snapshot().totalPosition, 1);
}

TEST_F(CheckPhaseTest, EmptyListStaysEmptyWithoutEndMarker) {
  // A leftover value, to show that an empty list still resets the total.
  run.bytesToReceive = 99;
  const std::vector<File> list = Check({}, CheckMode::Quick);

  EXPECT_TRUE(list.empty());
  EXPECT_EQ(run.bytesToReceive, 0);
  EXPECT_EQ(window.controls().Snapshot().totalMax, 0);
}

// The total bar counts entries, not bytes: the sizes add up to 7, but it ends at 3. The current
// file b counts as much as the two missing ones.
TEST_F(CheckPhaseTest, ShowsCheckingStatusAndEndsTheTotalBarAtTheEntryCount) {
  folder.Write("b", "hello");
  Check({Entry(u"a", 1), Entry(u"b", 2), Entry(u"c", 4, true)}, CheckMode::Full);

  const RecordingControls::State state = window.controls().Snapshot();
  EXPECT_EQ(state.totalMax, 3);
  EXPECT_EQ(state.totalPosition, 3);
  EXPECT_EQ(state.statusTag, 1);
  EXPECT_EQ(state.statusCaption, "");
  // The caption is empty by the end, so the text shown during the check can be found only in the
  // recorded sequence.
  EXPECT_EQ(window.controls().StatusSequence(),
            std::vector<std::string>{"Checking files, please wait..."});
}

TEST_F(CheckPhaseTest, TerminatedWorkerLeavesTheListUntouched) {
  // Set before the phase starts, so not even the critical B is moved to the front, no end marker
  // is added and no progress is posted.
  terminated = true;
  const std::vector<File> list = Check({Entry(u"a", 1), Entry(u"B", 2, true)}, CheckMode::Full);

  EXPECT_EQ(Paths(list), (std::vector<std::u16string>{u"a", u"B"}));
  EXPECT_TRUE(window.controls().Log().empty());
}

TEST_F(CheckPhaseTest, NothingOutsideTheRootIsRead) {
  TempFolder outside;
  outside.Write("hello.txt", "hello");
  folder.Write("real.txt", "hello");
  // Both links lead to content with the manifest's digest, so only the place they point to can
  // tell them apart.
  MakeSymlink(outside / "hello.txt", folder / "out.txt");
  MakeSymlink("real.txt", folder / "in.txt");

  const std::vector<File> list =
      Check({Entry(u"out.txt", 1), Entry(u"in.txt", 2)}, CheckMode::Full);

  // The link out of the root counts as missing, however the file it names
  // looks; the link that stays inside is followed and found current.
  EXPECT_EQ(Paths(list), (std::vector<std::u16string>{u"out.txt", u""}));
  EXPECT_TRUE(messages.Lines().empty());
}

// Enough entries for the checkers to contend for the next index (the
// ThreadSanitizer build runs this too).
TEST_F(CheckPhaseTest, ManyEntriesAreEachCheckedExactlyOnce) {
  std::vector<File> manifest;
  std::vector<std::u16string> expected;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "f" + std::to_string(i);
    // A third of the files are missing, a third current and a third different. The 200 entries of
    // the first and last kind stay, each of size 1, which gives the byte total below.
    if (i % 3 == 1) folder.Write(name, "hello");
    if (i % 3 == 2) folder.Write(name, "other");
    manifest.push_back(Entry(std::u16string(name.begin(), name.end()), 1));
    if (i % 3 != 1) expected.push_back(manifest.back().path);
  }
  expected.push_back(u"");

  const std::vector<File> list = Check(manifest, CheckMode::Full);

  // The checkers may finish in any order, but the remaining entries must keep the order of the
  // manifest.
  EXPECT_EQ(Paths(list), expected);
  EXPECT_EQ(run.bytesToReceive, 200);
  EXPECT_EQ(window.controls().Snapshot().totalPosition, 300);
}

TEST(ComputeFileMd5Test, DigestsOfEmptyAndMultiBlockFiles) {
  TempFolder folder;
  std::string large(200000, '\0');  // three full 64 KiB blocks and a part
  // 251 does not divide the block size: each 64 KiB block starts 25 values further on in the
  // pattern. The blocks therefore differ, and one that is skipped, repeated or swapped changes the
  // digest.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i % 251);
  std::array<std::uint8_t, 16> digest{};

  ASSERT_TRUE(ComputeFileMd5(folder.Write("empty", ""), digest));
  EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
  ASSERT_TRUE(ComputeFileMd5(folder.Write("large", large), digest));
  EXPECT_EQ(Hex(digest), "415d6e662118c229c6ad3f950c24702a");
}

TEST(ComputeFileMd5Test, ReadErrorEndsTheDigestLikeTheEndOfTheFile) {
  if (kOnWindows) GTEST_SKIP() << "a folder cannot be opened as a file on Windows";
  TempFolder folder;
  std::filesystem::create_directory(folder / "folder");  // opens, but every read fails
  MessageRecorder messages;
  std::array<std::uint8_t, 16> digest{};

  ASSERT_TRUE(ComputeFileMd5(folder / "folder", digest));
  // This is the digest of no bytes at all, the same as for the empty file above. The call still
  // returns true and reports nothing, so its result alone does not tell the two apart.
  EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_TRUE(messages.Lines().empty());
}

// Failing to open is treated differently from failing to read: the call returns false and leaves
// exactly one message, with the error code before the path.
TEST(ComputeFileMd5Test, MissingFileIsReportedWithTheErrorCode) {
  TempFolder folder;
  MessageRecorder messages;
  std::array<std::uint8_t, 16> digest{};

  EXPECT_FALSE(ComputeFileMd5(folder / "missing", digest));
  EXPECT_EQ(messages.Lines(), std::vector<std::string>{std::to_string(ENOENT) + ": " +
                                                       (folder / "missing").string()});
}

}  // namespace
