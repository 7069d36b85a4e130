/*
 * Decodes single zstd frames through a sink callback and checks the output, the bytes consumed and
 * the status for frames that are whole, cut, damaged or followed by other bytes. FeedInChunks
 * calls Start once and then Decode on slice after slice until the status is no longer Going, while
 * Sunk collects the pieces. DecodeWhole gets the same streams at once and has to be stricter: it
 * knows where the input ends, so a cut frame or trailing bytes are damage. Several tests keep one
 * decoder for many streams, which also checks that nothing is left over from the stream before.
 */
#include "engine/zstd/zstd_stream_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/bz2_streams.h"
#include "support/zstd_frames.h"

namespace {

// 131,072 bytes, the most that one zstd block may decode to.
constexpr std::size_t kLargestPiece = std::size_t{128} * 1024;

// What a decoder gave its sink, and whether every piece kept within the
// largest size.
struct Sunk {
  std::string output;
  bool piecesWithinLimit = true;

  // The callback keeps a pointer to this object, so the Sunk must stay alive and in place as long
  // as the sink is used.
  ZstdSink Sink() {
    return [this](const char* data, std::size_t size) {
      // Once false, the flag stays false, so one bad piece among many is not lost. An empty piece
      // counts as bad too, so a frame of no content must not call the sink with size 0.
      piecesWithinLimit = piecesWithinLimit && size > 0 && size <= kLargestPiece;
      output.append(data, size);
      return true;
    };
  }
};

// The stream fed in chunks of this length until the decoder ends the frame.
struct Fed {
  ZstdResult last;
  std::size_t usedTotal = 0;  // bytes taken of every chunk, the last one's used
  // Turns false only when Complete comes before the chunk that reaches the stream's end. With 10
  // bytes in chunks of 4, Complete in the second chunk gives 8, not 10, and clears it; Damaged or
  // OutputRefused leaves it true.
  bool goingUntilLast = true;
};

// The chunk length must not be 0, or the loop would not advance. For an empty stream Decode is not
// called at all, and last keeps the value it was constructed with.
Fed FeedInChunks(ZstdStreamDecoder& decoder, std::string_view stream, std::size_t chunk,
                 const ZstdSink& sink) {
  Fed fed;
  decoder.Start();
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    // The last chunk may be shorter: 10 bytes in chunks of 4 are fed as 4, 4 and 2.
    const std::size_t length = std::min(chunk, stream.size() - at);
    fed.last = decoder.Decode(stream.data() + at, length, sink);
    fed.usedTotal += fed.last.used;
    if (fed.last.status != ZstdStatus::Going) {
      fed.goingUntilLast = at + length == stream.size() || fed.last.status != ZstdStatus::Complete;
      break;
    }
  }
  return fed;
}

TEST(ZstdStreamDecoder, DecodesOneFrameFedInChunksOfAnySize) {
  struct Case {
    const char* name;
    std::string content;
    ZstdFrameOptions options;
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"one byte", "x", {}},
      {"text lines", NumberedLines(300'000), {}},
      {"random bytes, kept raw", RandomBytes(200'000, 4), {}},
      // Run-length blocks: each of a few bytes decodes into 128 KiB.
      {"one byte value, megabytes", std::string(3'000'000, 'a'), {}},
      {"no content size, a window of 2^23",
       NumberedLines(9'000'000),
       {.level = 1, .windowLog = 23, .contentSize = false}},
      {"no checksum", NumberedLines(50'000), {.checksum = false}},
  };
  ZstdStreamDecoder decoder;
  for (const Case& c : cases) {
    const std::string stream = ZstdCompress(c.content, c.options);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, stream.size()}) {
      // One Decode call per byte would make the large streams slow.
      if (chunk == 1 && stream.size() > 100'000) continue;
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
      Sunk sunk;
      const Fed fed = FeedInChunks(decoder, stream, chunk, sunk.Sink());
      EXPECT_EQ(fed.last.status, ZstdStatus::Complete) << fed.last.error;
      EXPECT_TRUE(fed.goingUntilLast) << "complete before the frame's last byte";
      EXPECT_EQ(fed.usedTotal, stream.size());
      // TotalIn counts across the Decode calls since Start. The decoder is shared by the cases, so
      // a count that Start did not reset would show here.
      EXPECT_EQ(decoder.TotalIn(), static_cast<std::int64_t>(stream.size()));
      EXPECT_TRUE(sunk.output == c.content) << "output differs";
      EXPECT_TRUE(sunk.piecesWithinLimit);
    }
    Sunk whole;
    // No Start comes before this call, so DecodeWhole has to begin a new frame by itself.
    EXPECT_EQ(decoder.DecodeWhole(stream, whole.Sink()).status, ZstdStatus::Complete) << c.name;
    EXPECT_TRUE(whole.output == c.content) << c.name;
  }
}

TEST(ZstdStreamDecoder, RefusesAFrameWhoseWindowIsBeyondTheLimit) {
  struct Case {
    int windowLog;
    ZstdStatus expected;
  };
  // The limit lies between these windows: 2^23, or 8,388,608 bytes, is still accepted and 2^24 is
  // not.
  for (const Case c : {Case{23, ZstdStatus::Complete}, Case{24, ZstdStatus::Damaged},
                       Case{27, ZstdStatus::Damaged}}) {
    SCOPED_TRACE("window 2^" + std::to_string(c.windowLog));
    // The header names the window whatever the content's length.
    const std::string stream =
        ZstdCompress(NumberedLines(1000), {.windowLog = c.windowLog, .contentSize = false});
    ZstdStreamDecoder decoder;
    Sunk sunk;
    const ZstdResult result = decoder.DecodeWhole(stream, sunk.Sink());
    EXPECT_EQ(result.status, c.expected) << result.error;
    if (c.expected == ZstdStatus::Damaged) {
      // libzstd's own text for a window above the decoder's limit. The empty output shows that the
      // refusal comes before a piece is handed out.
      EXPECT_EQ(result.error, "Frame requires too much memory for decoding");
      EXPECT_EQ(sunk.output, "");
    }
  }
}

// The frame ends where its last block (and checksum) does; what follows is
// the caller's, whether a frame or anything else.
TEST(ZstdStreamDecoder, BytesAfterTheFrameAreNotItsOwn) {
  const std::string content = NumberedLines(200'000);
  const std::string frame = ZstdCompress(content);
  struct Case {
    const char* name;
    std::string after;
  };
  // Three of these are beginnings a zstd decoder could read on into, so it has to stop at the end
  // of the first frame whatever comes next.
  const std::vector<Case> cases = {
      {"one more byte", "x"},
      {"a second frame", ZstdCompress("second")},
      {"a skippable frame", ZstdSkippableFrame("note")},
      {"another frame's magic alone", std::string("\x28\xB5\x2F\xFD", 4)},
  };
  ZstdStreamDecoder decoder;
  for (const Case& c : cases) {
    const std::string stream = frame + c.after;
    // Chunks whose last one holds the frame's end and what follows.
    for (std::size_t chunk : {std::size_t{1000}, stream.size()}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
      Sunk sunk;
      const Fed fed = FeedInChunks(decoder, stream, chunk, sunk.Sink());
      EXPECT_EQ(fed.last.status, ZstdStatus::Complete) << fed.last.error;
      // The last Decode call was given more bytes than this, so its used count must leave out
      // those behind the frame.
      EXPECT_EQ(fed.usedTotal, frame.size());
      EXPECT_EQ(decoder.TotalIn(), static_cast<std::int64_t>(frame.size()));
      EXPECT_TRUE(sunk.output == content);
    }
    Sunk whole;
    const ZstdResult result = decoder.DecodeWhole(stream, whole.Sink());
    EXPECT_EQ(result.status, ZstdStatus::Damaged) << c.name;
    EXPECT_EQ(result.error, "bytes follow the frame") << c.name;
  }
}

TEST(ZstdStreamDecoder, StreamsThatAreNotOneWholeFrameAreDamaged) {
  const std::string frame = ZstdCompress(NumberedLines(100'000));
  struct Case {
    const char* name;
    std::string stream;
    // Decode cannot tell a cut stream from one whose next chunk is still to come, so a cut gives
    // Going here. DecodeWhole must call the same stream Damaged.
    ZstdStatus streamed;  // fed to Decode
  };
  // The hand-made frame has 13 bytes: 4 of magic, a descriptor, a one-byte size of 0x40 = 64, a
  // 3-byte block header and 4 of checksum. Its checksum fits the empty content, so only the size
  // that was named reveals the fault.
  const std::vector<Case> cases = {
      {"no bytes", "", ZstdStatus::Going},
      {"the magic alone", frame.substr(0, 4), ZstdStatus::Going},
      {"cut in the header", frame.substr(0, 6), ZstdStatus::Going},
      {"cut in a block", frame.substr(0, frame.size() / 2), ZstdStatus::Going},
      {"cut in the checksum", frame.substr(0, frame.size() - 1), ZstdStatus::Going},
      {"blocks without a last one", ZstdUnendedFrame(NumberedLines(100'000)), ZstdStatus::Going},
      {"a skippable frame first", ZstdSkippableFrame("note") + frame, ZstdStatus::Damaged},
      {"a bzip2 stream", "BZh91AY&SY", ZstdStatus::Damaged},
      {"the magic's first bytes, then others", "\x28\xB5\x2F\xFE", ZstdStatus::Damaged},
      {"another checksum", frame.substr(0, frame.size() - 1) + char(frame.back() ^ 1),
       ZstdStatus::Damaged},
      // libzstd's stream decoder ends such a frame without a fault when fed a
      // byte at a time.
      {"a header that names 64 bytes, then an empty last block and its checksum",
       std::string("\x28\xB5\x2F\xFD\x24\x40\x01\x00\x00\x99\xE9\xD8\x51", 13),
       ZstdStatus::Damaged},
  };
  ZstdStreamDecoder decoder;
  for (const Case& c : cases) {
    // The empty stream would give a chunk length of 0; the max keeps it at 1.
    for (std::size_t chunk : {std::size_t{1}, std::max<std::size_t>(c.stream.size(), 1)}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
      Sunk sunk;
      EXPECT_EQ(FeedInChunks(decoder, c.stream, chunk, sunk.Sink()).last.status, c.streamed);
    }
    Sunk sunk;
    const ZstdResult whole = decoder.DecodeWhole(c.stream, sunk.Sink());
    EXPECT_EQ(whole.status, ZstdStatus::Damaged) << c.name;
    EXPECT_NE(whole.error, "") << c.name;
  }
}

// With a checksum, no damage makes the decoder claim another content: every
// bit flipped in a small frame ends damaged, or complete with the content
// (a bit zstd ignores), never complete with other bytes.
TEST(ZstdStreamDecoder, NoFlippedBitGivesACompleteFrameOfOtherContent) {
  const std::string content = NumberedLines(3000) + RandomBytes(500, 9);
  // Without the content size one check fewer stands between a flipped bit and a wrong result, so
  // both forms are tried.
  for (const bool contentSize : {true, false}) {
    const std::string frame = ZstdCompress(content, {.contentSize = contentSize});
    ZstdStreamDecoder decoder;
    int wrong = 0;
    for (std::size_t bit = 0; bit < frame.size() * 8 && wrong < 5; ++bit) {
      const std::string damaged = FlipBit(frame, bit);
      Sunk sunk;
      const ZstdResult result = decoder.DecodeWhole(damaged, sunk.Sink());
      // What the sink got is ignored here: pieces may be handed out before the checksum at the
      // frame's end is read, so output counts only once the status is Complete.
      if (result.status == ZstdStatus::Damaged) continue;
      const bool same = result.status == ZstdStatus::Complete && sunk.output == content;
      if (!same) ++wrong;
      EXPECT_TRUE(same) << "bit " << bit << (contentSize ? " with" : " without")
                        << " the content size";
    }
  }
}

TEST(ZstdStreamDecoder, StopsWhenTheSinkRefusesAndStartsAfreshAfterAnyEnd) {
  const std::string content(1'000'000, 'r');
  const std::string stream = ZstdCompress(content);
  ZstdStreamDecoder decoder;
  // The first piece gives 1 < 2 and goes on, the second refuses. 1,000,000 bytes in pieces of at
  // most 131,072 would make at least eight, so a count of 2 shows that no piece follows a refusal.
  int pieces = 0;
  const ZstdResult refused =
      decoder.DecodeWhole(stream, [&](const char*, std::size_t) { return ++pieces < 2; });
  EXPECT_EQ(refused.status, ZstdStatus::OutputRefused);
  EXPECT_EQ(pieces, 2);

  // After a refusal, damage and a cut, the same decoder decodes a whole frame.
  Sunk sunk;
  decoder.Start();
  EXPECT_EQ(decoder.Decode("\x28\xB5\x2F\xFE", 4, sunk.Sink()).status, ZstdStatus::Damaged);
  decoder.Start();
  EXPECT_EQ(decoder.Decode(stream.data(), stream.size() / 2, sunk.Sink()).status,
            ZstdStatus::Going);
  // The half frame above has already written into sunk, so the full decode needs an empty one.
  Sunk fresh;
  // FeedInChunks calls Start, which must drop the unfinished frame; otherwise the stream's first
  // bytes would be read as the rest of a block.
  const Fed fed = FeedInChunks(decoder, stream, 1000, fresh.Sink());
  EXPECT_EQ(fed.last.status, ZstdStatus::Complete);
  EXPECT_EQ(decoder.TotalIn(), static_cast<std::int64_t>(stream.size()));
  EXPECT_TRUE(fresh.output == content);
}

}  // namespace
