/*
 * Rebuilds new content from an old one and a zstd frame that was compressed with the old one as
 * prefix, then checks the bytes, the progress calls and the answer to damaged input. MakePatch
 * turns a Versions pair into such a frame, and Apply runs ApplyPatch on it and gathers status,
 * output and progress values in one Application. PatchOutputSize reads the size from the frame's
 * header alone; the output buffer must have its full length before ApplyPatch is called, so the
 * size has to be known first.
 */
#include "engine/zstd/zstd_patch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bz2_streams.h"
#include "support/zstd_frames.h"

namespace {

// The largest step allowed between two progress values, 8,388,608 bytes. Content of 20,000,000
// bytes therefore needs at least three calls, as two would cover only 16,777,216.
constexpr std::size_t kProgressStep = std::size_t{8} * 1024 * 1024;

struct Application {
  // Starts as a failure, so an Application that was never filled in cannot pass for a success.
  PatchStatus status = PatchStatus::Damaged;
  std::string output;
  // The values in call order, the refused call's included, since Apply stores a value before it
  // answers.
  std::vector<std::size_t> progress;
};

// Applies the patch into an output of outputSize bytes; progress refuses its
// call number refuseAt (from 1), 0 for none.
Application Apply(std::string_view patch, std::string_view reference, std::size_t outputSize,
                  std::size_t refuseAt = 0) {
  Application applied;
  applied.output.assign(outputSize, '\0');
  applied.status = ApplyPatch(patch, reference, applied.output, [&](std::size_t finalBytes) {
    applied.progress.push_back(finalBytes);
    // The value is already stored, so the vector's size is this call's number, from 1. With
    // refuseAt 2 the first call compares 1 and goes on, the second compares 2 and refuses; 0 never
    // matches.
    return applied.progress.size() != refuseAt;
  });
  return applied;
}

// A file's old content and a new one that reuses most of it: a replaced
// stretch, an inserted one, a removed one and a new end.
struct Versions {
  std::string old;
  std::string updated;
};

// The size must be at least 10,000, or the last substr starts beyond the end and throws. For
// 20,000: 5,000 old bytes, 1,000 new ones in place of the next 1,000, 5,000 old, 8 inserted, 4,000
// old ones left out, the last 5,000 old and 3,000 new, 19,008 in all.
Versions EditedRandomBytes(std::size_t size, std::uint32_t seed) {
  Versions versions{RandomBytes(size, seed), {}};
  const std::string_view old = versions.old;
  versions.updated = std::string(old.substr(0, size / 4)) + RandomBytes(1000, seed + 1) +
                     std::string(old.substr(size / 4 + 1000, size / 4)) + "inserted" +
                     std::string(old.substr(size / 2 + 5000)) + RandomBytes(3000, seed + 2);
  return versions;
}

// Matches reach back no further than the window, so it has to span old and new content together.
// 2^25 is 33,554,432 bytes; the 12,000,000 byte case needs 23,999,008.
std::string MakePatch(const Versions& versions, bool checksum = true) {
  return ZstdCompress(versions.updated,
                      {.level = 3, .windowLog = 25, .checksum = checksum, .prefix = versions.old});
}

// The frame with the content size its header names changed by delta (the
// field's lowest byte, which must not carry over).
std::string WithClaimedSize(std::string frame, int delta) {
  // Four magic bytes come first, so the frame header's descriptor is byte 4.
  const auto descriptor = static_cast<unsigned char>(frame[4]);
  // A dictionary id would stand before the content size and move it away from the index used
  // below.
  EXPECT_EQ(descriptor & 0x03, 0) << "a dictionary id before the content size";
  EXPECT_NE(descriptor >> 6, 0) << "no content size";
  const bool singleSegment = (descriptor & 0x20) != 0;
  // A single-segment frame has no window byte, so its size field starts at byte 5, otherwise at 6.
  // The field is little-endian, so its first byte is the lowest: for content of 99,008 bytes
  // (0x182C0) it is 0xC0, and adding or taking 1 does not carry.
  frame[singleSegment ? 5 : 6] = static_cast<char>(frame[singleSegment ? 5 : 6] + delta);
  return frame;
}

TEST(ZstdPatch, AppliedAgainstItsReferenceMakesTheNewContentInFewerThan8MiBSteps) {
  struct Case {
    const char* name;
    Versions versions;
    bool checksum = true;
  };
  const std::vector<Case> cases = {
      {"edited random bytes", EditedRandomBytes(300'000, 1)},
      {"edited random bytes, no checksum", EditedRandomBytes(300'000, 2), false},
      {"edited text",
       {NumberedLines(500'000), NumberedLines(200'000) + "x" + NumberedLines(400'000)}},
      {"no new content", {RandomBytes(1000, 3), ""}},
      {"no old content", {"", NumberedLines(100'000)}},
      // Megabytes a few bytes each: a step's patch bytes are few.
      {"one byte value, 20 MiB", {std::string(1'000'000, 'a'), std::string(20'000'000, 'a')}},
      {"edited random bytes, 12 MiB", EditedRandomBytes(12'000'000, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string patch = MakePatch(c.versions, c.checksum);
    const std::size_t size = c.versions.updated.size();
    EXPECT_EQ(PatchOutputSize(patch), size);
    const Application applied = Apply(patch, c.versions.old, size);
    EXPECT_EQ(applied.status, PatchStatus::Applied);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of content on a
    // failure.
    EXPECT_TRUE(applied.output == c.versions.updated) << "output differs";
    // Calling back() on an empty vector is undefined, so the test must end here without a call.
    // Empty new content needs one too, with the value 0.
    ASSERT_FALSE(applied.progress.empty());
    EXPECT_EQ(applied.progress.back(), size);
    std::size_t previous = 0;
    for (std::size_t i = 0; i < applied.progress.size(); ++i) {
      // The first value has no predecessor and may be 0, so strict growth is asked from the second
      // call on. The first step is still measured from 0 below.
      if (i > 0) {
        EXPECT_GT(applied.progress[i], previous) << "call " << i;
      }
      EXPECT_LE(applied.progress[i] - previous, kProgressStep) << "call " << i;
      previous = applied.progress[i];
    }
  }
}

// The checksum covers the new content, so a patch decoded against other old
// content ends damaged. Without one, it never gives the new content.
TEST(ZstdPatch, AgainstAnotherReferenceNeverGivesTheNewContent) {
  const Versions versions = EditedRandomBytes(200'000, 5);
  std::string changedByte = versions.old;
  // With 200,000 bytes the first 50,000 are taken over unchanged, so the byte at 10,000 is one the
  // new content contains.
  changedByte[10'000] ^= 0x40;
  const std::vector<std::pair<const char*, std::string>> references = {
      {"other bytes of the same length", RandomBytes(versions.old.size(), 6)},
      {"one byte changed in a reused stretch", changedByte},
      {"one byte short", versions.old.substr(0, versions.old.size() - 1)},
      {"one byte more", versions.old + "x"},
      {"none", ""},
  };
  for (const bool checksum : {true, false}) {
    const std::string patch = MakePatch(versions, checksum);
    // A patch that stored the new content outright would apply against any reference and prove
    // nothing here. The new content has 199,008 bytes, of which only 4,008 are not from the old.
    ASSERT_LT(patch.size(), versions.updated.size() / 10) << "the patch does not reuse the old";
    for (const auto& [name, reference] : references) {
      SCOPED_TRACE(std::string(name) + (checksum ? ", checksum" : ", no checksum"));
      const Application applied = Apply(patch, reference, versions.updated.size());
      if (checksum) {
        EXPECT_EQ(applied.status, PatchStatus::Damaged);
      }
      EXPECT_FALSE(applied.status == PatchStatus::Applied && applied.output == versions.updated);
    }
  }
}

TEST(ZstdPatch, OutputSizeComesFromAWholeHeaderThatNamesItAndAWindowWithin2GiB) {
  const Versions versions = EditedRandomBytes(100'000, 7);
  const std::string patch = MakePatch(versions);
  // A header without a single segment: magic, descriptor with a two-byte
  // content size, window, content size less 256.
  const auto header = [](char window) {
    // The explicit lengths keep the zero byte, at which a plain C string would end. The field
    // reads 0x0010, so the size is 16 + 256 = 272. No block follows, so the answer rests on the
    // header alone.
    return std::string("\x28\xB5\x2F\xFD\x40", 5) + window + std::string("\x10\x00", 2);
  };
  // A frame of empty content names the size 0, which must stay distinct from nullopt for a frame
  // that names none. The window byte's upper five bits are an exponent above 10: 0xA8 gives 21 +
  // 10 = 31, 0xB0 gives 22 + 10 = 32.
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {patch, versions.updated.size()},
      {ZstdCompress(""), 0},
      {patch.substr(0, 6), std::nullopt},
      {ZstdCompress("no size", {.contentSize = false}), std::nullopt},
      {ZstdSkippableFrame("ten bytes!"), std::nullopt},
      {"BZh91AY&SY", std::nullopt},
      {"", std::nullopt},
      {header('\xA8'), 256 + 16},      // a window of 2^31
      {header('\xB0'), std::nullopt},  // 2^32
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(PatchOutputSize(cases[i].first), cases[i].second) << "case " << i;
  }
}

TEST(ZstdPatch, IsDamagedUnlessItFillsTheOutputExactlyWithOneWholeFrame) {
  const Versions versions = EditedRandomBytes(100'000, 8);
  const std::string patch = MakePatch(versions);
  const std::size_t size = versions.updated.size();
  struct Case {
    const char* name;
    std::string patch;
    std::size_t outputSize;
  };
  // Where the header claims another size, the output buffer follows the claim, so only the decoded
  // length or the checksum can show the mismatch.
  const std::vector<Case> cases = {
      {"an output one byte short", patch, size - 1},
      {"an output one byte more", patch, size + 1},
      {"a header that claims one byte more", WithClaimedSize(patch, 1), size + 1},
      {"a header that claims one byte less", WithClaimedSize(patch, -1), size - 1},
      {"cut after the header", patch.substr(0, 8), size},
      {"cut in a block", patch.substr(0, patch.size() / 2), size},
      {"cut in the checksum", patch.substr(0, patch.size() - 2), size},
      {"another checksum", patch.substr(0, patch.size() - 1) + char(patch.back() ^ 1), size},
      {"a byte after it", patch + "x", size},
      {"a second frame after it", patch + ZstdCompress("x"), size},
      {"a skippable frame after it", patch + ZstdSkippableFrame("note"), size},
      {"a skippable frame before it", ZstdSkippableFrame("note") + patch, size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Application applied = Apply(c.patch, versions.old, c.outputSize);
    EXPECT_EQ(applied.status, PatchStatus::Damaged);
  }
  // The unchanged patch applies, so the cases above fail through their change and not through the
  // contents chosen.
  EXPECT_EQ(Apply(patch, versions.old, size).status, PatchStatus::Applied);
}

// Every bit flipped in a small patch ends damaged, or applied with the new
// content (a bit zstd ignores), never applied with other bytes.
TEST(ZstdPatch, NoFlippedBitGivesAppliedOtherContent) {
  const Versions versions = EditedRandomBytes(20'000, 9);
  const std::string patch = MakePatch(versions);
  int wrong = 0;
  // Ends after five wrong results, so that a broken decoder does not fill the log with thousands
  // of failures.
  for (std::size_t bit = 0; bit < patch.size() * 8 && wrong < 5; ++bit) {
    const std::string damaged = FlipBit(patch, bit);
    const std::optional<std::uint64_t> size = PatchOutputSize(damaged);
    // A flip in the size field can claim a huge output, which Apply would allocate in full. The
    // true size is 19,008, so the limit leaves ample room.
    if (!size || *size > 1'000'000) continue;
    const Application applied = Apply(damaged, versions.old, *size);
    if (applied.status == PatchStatus::Damaged) continue;
    // OutputRefused counts as wrong too, since no progress call refuses here.
    const bool same = applied.status == PatchStatus::Applied && applied.output == versions.updated;
    if (!same) ++wrong;
    EXPECT_TRUE(same) << "bit " << bit;
  }
}

TEST(ZstdPatch, StopsAtTheProgressCallThatRefuses) {
  const Versions versions{"", std::string(30'000'000, 'p')};
  const std::string patch = MakePatch(versions);
  // A run without refusal counts the calls, so the last one can be refused as well. 30,000,000
  // bytes in steps of at most 8,388,608 take at least four.
  const std::size_t calls = Apply(patch, "", versions.updated.size()).progress.size();
  ASSERT_GE(calls, 4U);
  for (const std::size_t refuseAt : {std::size_t{1}, std::size_t{2}, calls}) {
    SCOPED_TRACE("refused at call " + std::to_string(refuseAt));
    const Application applied = Apply(patch, "", versions.updated.size(), refuseAt);
    EXPECT_EQ(applied.status, PatchStatus::OutputRefused);
    // The count equals refuseAt only if no call follows the refusal.
    EXPECT_EQ(applied.progress.size(), refuseAt);
  }
}

}  // namespace
