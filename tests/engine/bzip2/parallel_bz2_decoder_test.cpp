#include "engine/bzip2/parallel_bz2_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bzip2/bz2_boundary_finder.h"
#include "support/bz2_streams.h"

namespace {

constexpr int kStreamEnd = 4;  // libbz2's BZ_STREAM_END
constexpr int kDataError = -4;
constexpr int kNotBzip2 = -5;

struct Decoded {
  std::string output;
  Bz2StreamOutcome outcome;
};

// Pushes the stream cut at the given byte positions.
Decoded DecodeCut(const std::string& stream, unsigned workers,
                  const std::vector<std::size_t>& cuts) {
  Decoded decoded;
  ParallelBz2Decoder decoder(workers, [&](const char* data, std::size_t size) {
    decoded.output.append(data, size);
    return true;
  });
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    decoder.Push(stream.data() + from, cut - from);
    from = cut;
  }
  if (from < stream.size()) decoder.Push(stream.data() + from, stream.size() - from);
  decoded.outcome = decoder.Finish();
  return decoded;
}

Decoded DecodeInChunks(const std::string& stream, unsigned workers, std::size_t chunk) {
  std::vector<std::size_t> cuts;
  for (std::size_t cut = chunk; cut < stream.size(); cut += chunk) cuts.push_back(cut);
  return DecodeCut(stream, workers, cuts);
}

void ExpectComplete(const Decoded& decoded, const std::string& data, const std::string& stream) {
  EXPECT_EQ(decoded.outcome.status, Bz2StreamStatus::Complete);
  EXPECT_EQ(decoded.outcome.bzResult, kStreamEnd);
  EXPECT_EQ(decoded.outcome.streamBytes, stream.size());
  EXPECT_EQ(decoded.outcome.trailingBytes, 0U);
  EXPECT_EQ(decoded.outcome.outputBytes, data.size());
  EXPECT_TRUE(decoded.output == data)
      << "output differs (" << decoded.output.size() << " of " << data.size() << " bytes)";
}

TEST(ParallelBz2Decoder, OutputIsByteIdenticalToLibbz2sOwnOnEveryKindOfData) {
  struct Case {
    const char* name;
    std::string data;
    int level;
  };
  const std::vector<Case> cases = {
      {"random bytes, 13 blocks", RandomBytes(1'250'000, 1), 1},
      {"text lines, level 9", NumberedLines(2'000'000), 9},
      {"long runs, megabytes per block", LongRuns(12'000'000, 2), 1},
      {"one block", NumberedLines(5'000), 9},
      {"empty file", "", 9},
      {"block magic spelled in every block", BytesFromSet(450'000, BlockMagicSpellingSet(), 3), 1},
      {"end magic spelled in every block", BytesFromSet(450'000, EndMagicSpellingSet(), 4), 1},
  };
  for (const Case& c : cases) {
    const std::string stream = Bz2Compress(c.data, c.level);
    ASSERT_EQ(Bz2SerialDecode(stream).output, c.data) << c.name;
    for (unsigned workers : {1U, 2U, 4U}) {
      SCOPED_TRACE(std::string(c.name) + ", workers " + std::to_string(workers));
      ExpectComplete(DecodeInChunks(stream, workers, 16'384), c.data, stream);
    }
  }
}

TEST(ParallelBz2Decoder, DecodesWhereverTheChunksAreCut) {
  // Three blocks of a repeating pattern: a small stream with unaligned blocks.
  const std::string pattern = RandomBytes(200, 5);
  std::string data;
  while (data.size() < 250'000) data += pattern;
  const std::string stream = Bz2Compress(data, 1);
  auto magics = FindPatternBits(stream, kBz2BlockMagic);
  ASSERT_EQ(magics.size(), 3U);
  magics.push_back(FindPatternBits(stream, kBz2EndMagic).at(0));

  // Every byte near the header and the magics (where a cut splits a magic
  // or its CRC), every 16th byte in between.
  const auto near = [&](std::size_t cut) {
    return std::any_of(magics.begin(), magics.end(), [&](std::uint64_t bit) {
      return cut + 4 >= bit / 8 && cut <= bit / 8 + 12;
    });
  };
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    if (cut > 16 && cut % 16 != 0 && !near(cut)) continue;
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    ExpectComplete(DecodeCut(stream, 2, {cut}), data, stream);
  }
  SCOPED_TRACE("a byte at a time");
  ExpectComplete(DecodeInChunks(stream, 2, 1), data, stream);
}

struct Damage {
  const char* name;
  std::string stream;
};

TEST(ParallelBz2Decoder, DamageIsReportedAsLibbz2ReportsIt) {
  const std::string data = RandomBytes(1'250'000, 6);
  const std::string stream = Bz2Compress(data, 1);
  const auto blocks = FindPatternBits(stream, kBz2BlockMagic);
  const auto ends = FindPatternBits(stream, kBz2EndMagic);
  ASSERT_EQ(blocks.size(), 13U);
  ASSERT_EQ(ends.size(), 1U);
  const std::vector<Damage> damages = {
      {"a bit inside the seventh block", FlipBit(stream, (blocks[6] + blocks[7]) / 2)},
      {"the seventh block's CRC", FlipBit(stream, blocks[6] + 60)},
      {"the seventh block's magic", FlipBit(stream, blocks[6] + 10)},
      {"the first block's magic", FlipBit(stream, 40)},
      {"the last block's end", FlipBit(stream, ends[0] - 3)},
      {"the end-of-stream magic", FlipBit(stream, ends[0] + 20)},
      {"the combined CRC", FlipBit(stream, ends[0] + 70)},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    // libbz2 finds most damage at once; a bit flipped near a block's end can
    // also leave it waiting for more bytes.
    const int serial = Bz2SerialDecode(damage.stream).result;
    for (unsigned workers : {1U, 2U}) {
      const Decoded decoded = DecodeInChunks(damage.stream, workers, 16'384);
      EXPECT_EQ(decoded.outcome.bzResult, serial);
      EXPECT_EQ(decoded.outcome.status,
                serial == kDataError ? Bz2StreamStatus::Damaged : Bz2StreamStatus::Incomplete);
      // Only checked blocks reach the sink: what came out is the data's start.
      EXPECT_TRUE(std::string_view(data).starts_with(decoded.output));
    }
  }
}

// Streams from bzip2 0.9.0 may hold randomised blocks, which libbz2 decodes.
TEST(ParallelBz2Decoder, RandomisedBlocksEndAsInLibbz2) {
  const std::string stream = RandomiseBlock(Bz2Compress(NumberedLines(500'000), 1), 2);
  const auto blocks = FindPatternBits(stream, kBz2BlockMagic);
  ASSERT_GE(blocks.size(), 4U);
  const std::vector<Damage> cases = {
      {"whole", stream},
      {"damaged inside it", FlipBit(stream, (blocks[2] + blocks[3]) / 2)},
      {"cut off inside it", stream.substr(0, (blocks[2] + blocks[3]) / 16)},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    const SerialDecode serial = Bz2SerialDecode(c.stream);
    for (unsigned workers : {1U, 2U}) {
      const Decoded decoded = DecodeInChunks(c.stream, workers, 16'384);
      EXPECT_EQ(decoded.outcome.bzResult, serial.result);
      if (serial.result == kStreamEnd) {
        EXPECT_TRUE(decoded.output == serial.output);
      }
    }
  }
}

// Chance magics the block's decoding reads through, more of them than jobs
// may wait ahead, before the bytes of its end have come.
TEST(ParallelBz2Decoder, ManyMagicsInsideOneBlockDoNotStallTheFeeder) {
  std::string stream = Bz2Compress(RandomBytes(800'000, 11), 9);
  for (std::uint64_t at = 4'000; at < 16'000; at += 1'500) {
    for (int i = 0; i < 48; ++i) {
      const bool bit = ((kBz2BlockMagic >> (47 - i)) & 1U) != 0;
      const bool now =
          ((static_cast<std::uint8_t>(stream[(at + i) / 8]) >> (7 - (at + i) % 8)) & 1U) != 0;
      if (bit != now) stream = FlipBit(stream, at + i);
    }
  }
  ASSERT_GE(FindPatternBits(stream, kBz2BlockMagic).size(), 8U);
  const SerialDecode serial = Bz2SerialDecode(stream);
  for (unsigned workers : {1U, 2U}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    EXPECT_EQ(DecodeInChunks(stream, workers, 16'384).outcome.bzResult, serial.result);
  }
}

TEST(ParallelBz2Decoder, CutOffForeignAndOverlongInputEndAsLibbz2Says) {
  const std::string data = RandomBytes(450'000, 8);
  const std::string stream = Bz2Compress(data, 1);
  const std::string empty = Bz2Compress("", 9);
  const auto blocks = FindPatternBits(stream, kBz2BlockMagic);
  struct Case {
    const char* name;
    std::string input;
    Bz2StreamStatus status;
    int bzResult;
  };
  const std::vector<Case> cases = {
      {"nothing", "", Bz2StreamStatus::Incomplete, 0},
      {"half a header", "BZ", Bz2StreamStatus::Incomplete, 0},
      {"a header alone", "BZh9", Bz2StreamStatus::Incomplete, 0},
      {"a header and a block magic's first bytes", "BZh9\x31\x41\x59", Bz2StreamStatus::Incomplete,
       0},
      {"a header and a few bytes of no magic", std::string("BZh1E\x90\0\0\0", 9),
       Bz2StreamStatus::Damaged, kDataError},
      {"a page from a web server", "<html>Not found</html>", Bz2StreamStatus::NotBzip2, kNotBzip2},
      {"level digit 0", "BZh0" + stream.substr(4), Bz2StreamStatus::NotBzip2, kNotBzip2},
      {"cut inside the second block", stream.substr(0, blocks[1] / 8 + 1000),
       Bz2StreamStatus::Incomplete, 0},
      {"cut just after a block magic", stream.substr(0, (blocks[2] + 48) / 8 + 1),
       Bz2StreamStatus::Incomplete, 0},
      {"cut before the combined CRC", stream.substr(0, stream.size() - 3),
       Bz2StreamStatus::Incomplete, 0},
      {"empty file, cut in its CRC", empty.substr(0, empty.size() - 2), Bz2StreamStatus::Incomplete,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Bz2SerialDecode(c.input).result, c.bzResult);
    // Also with the header pushed alone: the decoder may drop it from its
    // buffer before the next bytes come.
    for (const bool headerAlone : {false, true}) {
      SCOPED_TRACE(headerAlone ? "the header pushed alone" : "in chunks of 4096 bytes");
      const Decoded decoded =
          headerAlone ? DecodeCut(c.input, 2, {std::min<std::size_t>(4, c.input.size())})
                      : DecodeInChunks(c.input, 2, 4096);
      EXPECT_EQ(decoded.outcome.status, c.status);
      EXPECT_EQ(decoded.outcome.bzResult, c.bzResult);
    }
  }

  // Bytes after the end, another stream among them, are counted, not decoded.
  for (const std::string& after : {std::string("garbage"), empty, stream}) {
    const Decoded decoded = DecodeInChunks(stream + after, 2, 4096);
    EXPECT_EQ(decoded.outcome.status, Bz2StreamStatus::Complete);
    EXPECT_EQ(decoded.outcome.streamBytes, stream.size());
    EXPECT_EQ(decoded.outcome.trailingBytes, after.size());
    EXPECT_TRUE(decoded.output == data);
  }
}

TEST(ParallelBz2Decoder, ASinkThatRefusesStopsTheStream) {
  const std::string stream = Bz2Compress(RandomBytes(1'250'000, 9), 1);
  std::size_t calls = 0;
  ParallelBz2Decoder decoder(2, [&](const char*, std::size_t) { return ++calls < 2; });
  bool accepted = true;
  for (std::size_t at = 0; at < stream.size() && accepted; at += 4096) {
    accepted = decoder.Push(stream.data() + at, std::min<std::size_t>(4096, stream.size() - at));
  }
  EXPECT_FALSE(accepted);
  const Bz2StreamOutcome outcome = decoder.Finish();
  EXPECT_EQ(outcome.status, Bz2StreamStatus::OutputRefused);
  EXPECT_EQ(calls, 2U);
}

// A feeder that does not know the stream's length asks after every chunk;
// the end is known in the chunk that holds the end marker's CRC, not before,
// also when the blocks spell the end magic.
TEST(ParallelBz2Decoder, OutcomeKnownFindsTheStreamsEndInTheChunkThatHoldsIt) {
  const std::string after = "next stream";
  for (const std::string& data :
       {BytesFromSet(450'000, EndMagicSpellingSet(), 4), NumberedLines(300'000)}) {
    const std::string stream = Bz2Compress(data, 1);
    for (std::size_t chunk : {std::size_t{1'000}, std::size_t{65'536}}) {
      SCOPED_TRACE("chunks of " + std::to_string(chunk));
      const std::string bytes = stream + after;
      std::string output;
      ParallelBz2Decoder decoder(2, [&](const char* piece, std::size_t size) {
        output.append(piece, size);
        return true;
      });
      std::size_t last = 0;  // where the chunk that ended it starts
      std::size_t at = 0;
      bool ended = false;
      while (!ended && at < bytes.size()) {
        const std::size_t size = std::min(chunk, bytes.size() - at);
        ASSERT_TRUE(decoder.Push(bytes.data() + at, size));
        last = at;
        at += size;
        ended = decoder.OutcomeKnown();
      }
      EXPECT_TRUE(ended);
      EXPECT_LT(last, stream.size());
      EXPECT_GE(at, stream.size());
      const Bz2StreamOutcome outcome = decoder.Finish();
      EXPECT_EQ(outcome.status, Bz2StreamStatus::Complete);
      EXPECT_EQ(outcome.streamBytes, stream.size());
      EXPECT_EQ(outcome.trailingBytes, at - stream.size());
      EXPECT_TRUE(output == data);
    }
  }
}

// One worker. The first block holds a chance end magic, so its first cut
// proves wrong only once decoded; meanwhile the worker has gone on to the
// next job, a block of 3 MB of long runs, which stops at the output cap,
// and the head, made again, waits for a worker behind it. The stream comes
// in one push, so the feeder waits for room meanwhile. Only handing the job
// back, to be decoded again after the head, lets the three go on.
TEST(ParallelBz2Decoder, AJobAtTheOutputCapIsHandedBackWhenTheHeadWaitsForAWorker) {
  // The first level-1 block holds 99,981 bytes, which never repeat one
  // another; all the runs fit in the second.
  const std::string data = BytesFromSet(99'981, EndMagicSpellingSet(), 12) +
                           LongRuns(3'000'000, 13) + RandomBytes(300'000, 14);
  const std::string stream = Bz2Compress(data, 1);
  const auto blocks = FindPatternBits(stream, kBz2BlockMagic);
  const auto ends = FindPatternBits(stream, kBz2EndMagic);
  // Five blocks: more jobs ahead of the head than one worker may start.
  ASSERT_EQ(blocks.size(), 5U);
  ASSERT_EQ(ends.size(), 2U);
  ASSERT_LT(ends[0], blocks[1]);
  ExpectComplete(DecodeCut(stream, 1, {}), data, stream);
}

// Bytes that never reach a magic after a block's would all be held for the
// block they might end. The decoder holds no more than the longest block of
// the stream's level has room for (2,000,000 bits per level and 1,000,000
// for the tables, and the next magic) and refuses the stream as damaged in
// the push that passes it, not before.
TEST(ParallelBz2Decoder, ABlockWithoutEndIsRefusedInThePushThatPassesTheLongestBlock) {
  const std::string blockMagic = "\x31\x41\x59\x26\x53\x59";
  const std::string endMagic = "\x17\x72\x45\x38\x50\x90";
  struct Case {
    const char* name;
    std::string start;  // from the header on
    int level;
  };
  const std::vector<Case> cases = {
      {"a block magic and no other, level 1", "BZh1" + blockMagic, 1},
      {"a block magic and no other, level 9", "BZh9" + blockMagic, 9},
      {"a real block cut at a chance end magic",
       Bz2Compress(RandomBytes(50'000, 15), 1).substr(0, 2'000) + endMagic, 1},
  };
  const std::string zeros(4096, '\0');  // no magic in them
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t refusedPast = 32 + c.level * 2'000'000ULL + 1'000'000 + 48;  // bits
    ParallelBz2Decoder decoder(1, [](const char*, std::size_t) { return true; });
    ASSERT_TRUE(decoder.Push(c.start.data(), c.start.size()));
    ASSERT_FALSE(decoder.OutcomeKnown());  // the real block's cut has proved wrong
    std::uint64_t pushed = c.start.size();
    while (decoder.Push(zeros.data(), zeros.size())) {
      pushed += zeros.size();
      ASSERT_LE(pushed * 8, 2 * refusedPast) << "never refused";
    }
    EXPECT_LE(pushed * 8, refusedPast);
    EXPECT_GT((pushed + zeros.size()) * 8, refusedPast);
    const Bz2StreamOutcome outcome = decoder.Finish();
    EXPECT_EQ(outcome.status, Bz2StreamStatus::Damaged);
    EXPECT_EQ(outcome.bzResult, kDataError);
  }
}

// A block of long runs decodes into megabytes. Its output streams to the
// sink while it decodes, beyond the 2 MB a job holds back, rather than
// waiting whole for the CRC: a block whose CRC then fails has given the
// sink what libbz2 gives it.
TEST(ParallelBz2Decoder, ABlockOfMegabytesStreamsItsOutputRatherThanHoldingItWhole) {
  std::string stream = Bz2Compress(LongRuns(12'000'000, 16), 1);
  const auto blocks = FindPatternBits(stream, kBz2BlockMagic);
  ASSERT_EQ(blocks.size(), 3U);              // 4 MB each
  stream = FlipBit(stream, blocks[1] + 60);  // the second block's CRC
  const SerialDecode serial = Bz2SerialDecode(stream);
  ASSERT_EQ(serial.result, kDataError);
  for (unsigned workers : {1U, 2U}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    const Decoded decoded = DecodeInChunks(stream, workers, 16'384);
    EXPECT_EQ(decoded.outcome.status, Bz2StreamStatus::Damaged);
    EXPECT_TRUE(decoded.output == serial.output)
        << decoded.output.size() << " bytes out, libbz2 " << serial.output.size();
  }
}

TEST(ParallelBz2Decoder, CanBeDroppedHalfWayThroughAStream) {
  const std::string stream = Bz2Compress(LongRuns(12'000'000, 10), 1);
  for (unsigned workers : {1U, 3U}) {
    ParallelBz2Decoder decoder(workers, [](const char*, std::size_t) { return true; });
    EXPECT_TRUE(decoder.Push(stream.data(), stream.size() / 2));
  }
}

}  // namespace
