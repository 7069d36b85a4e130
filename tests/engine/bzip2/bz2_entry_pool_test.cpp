/*
 * Runs many small bzip2 streams through the entry pool and checks what comes out for each entry
 * and in which order. RunPool adds the streams one by one, gives each index a sink that appends to
 * its own string, and collects the outcomes as the pool reports them. The tests then compare these
 * with the original entries or with a serial libbz2 decode, for whole, broken and randomised
 * streams.
 */
#include "engine/bzip2/bz2_entry_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bz2_streams.h"

namespace {

// Small entries of every kind: random, text, empty, one byte.
std::vector<std::string> SmallEntries(std::size_t count) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < count; ++i) {
    switch (i % 4) {
      case 0:
        // Size and seed both follow the index, so the random entries differ: entry 4 asks for 1148
        // bytes with seed 4.
        entries.push_back(RandomBytes(1000 + i * 37, static_cast<std::uint32_t>(i)));
        break;
      case 1:
        entries.push_back(NumberedLines(4000 + i * 101));
        break;
      case 2:
        entries.emplace_back();
        break;
      default:
        entries.emplace_back(1, static_cast<char>(i));
        break;
    }
  }
  return entries;
}

struct PoolRun {
  std::vector<std::string> outputs;  // one per entry, each written by one worker
  std::vector<Bz2EntryOutcome> reported;
  bool accepted = true;
};

PoolRun RunPool(const std::vector<std::string>& streams, unsigned workers) {
  PoolRun run;
  // Sized before the pool exists, because growing the vector later would move strings that workers
  // are appending to.
  run.outputs.resize(streams.size());
  Bz2EntryPool pool(
      workers, 64 * 1024,
      [&](std::size_t index) -> Bz2OutputSink {
        // The index is captured by value since the sink outlives this call; run is captured by
        // reference and must stay in place until Finish returns.
        return [&run, index](const char* data, std::size_t size) {
          run.outputs[index].append(data, size);
          return true;
        };
      },
      [&](const Bz2EntryOutcome& outcome) { run.reported.push_back(outcome); });
  for (const std::string& stream : streams) {
    if (!pool.Add(stream)) {
      run.accepted = false;
      break;
    }
  }
  // Finish stands on the left so that it runs even after a refused Add; the other way round, &&
  // would skip it and the outcomes still due could be missed.
  run.accepted = pool.Finish() && run.accepted;
  return run;
}

TEST(Bz2EntryPool, DecodesEveryEntryAndReportsThemInOrder) {
  const std::vector<std::string> entries = SmallEntries(200);
  std::vector<std::string> streams;
  for (const std::string& entry : entries) streams.push_back(Bz2Compress(entry, 9));

  // A single worker takes the entries one after another; with three, later entries can be done
  // before earlier ones, yet the reports must keep the order.
  for (unsigned workers : {1U, 3U}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    const PoolRun run = RunPool(streams, workers);
    EXPECT_TRUE(run.accepted);
    ASSERT_EQ(run.reported.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(run.reported[i].index, i);
      EXPECT_EQ(run.reported[i].stream.status, Bz2StreamStatus::Complete);
      EXPECT_EQ(run.reported[i].stream.outputBytes, entries[i].size());
      EXPECT_TRUE(run.outputs[i] == entries[i]) << "entry " << i;
    }
  }
}

TEST(Bz2EntryPool, TheFirstFailureEndsTheRunAfterTheEntriesBeforeIt) {
  const std::vector<std::string> entries = SmallEntries(120);
  std::vector<std::string> streams;
  for (const std::string& entry : entries) streams.push_back(Bz2Compress(entry, 9));
  struct Case {
    const char* name;
    std::string stream;
    Bz2StreamStatus status;
    int bzResult;
  };
  // Flips the bit in the middle of the stream: half of its size in bits.
  const std::string damaged = FlipBit(streams[57], streams[57].size() * 8 / 2);
  // For the damaged entry the expected code is whatever libbz2 itself returns. -5 is its code for
  // data without a bzip2 header, and 0 means it was still waiting for input. The 5 bytes cut off
  // hold the combined CRC, so that stream never reaches its end.
  const std::vector<Case> cases = {
      {"a damaged entry", damaged, Bz2StreamStatus::Damaged, Bz2SerialDecode(damaged).result},
      {"a server's message", "<html>busy</html>", Bz2StreamStatus::NotBzip2, -5},
      {"a cut-off entry", streams[57].substr(0, streams[57].size() - 5),
       Bz2StreamStatus::Incomplete, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> bad = streams;
    bad[57] = c.stream;
    // A second failure later on changes nothing.
    bad[90] = "<html>busy</html>";
    const PoolRun run = RunPool(bad, 3);
    EXPECT_FALSE(run.accepted);
    // Entries 0 to 56 and the failed entry 57 make 58 reports; nothing after the failure is
    // reported.
    ASSERT_EQ(run.reported.size(), 58U);
    for (std::size_t i = 0; i < 57; ++i) {
      EXPECT_EQ(run.reported[i].stream.status, Bz2StreamStatus::Complete);
      EXPECT_TRUE(run.outputs[i] == entries[i]);
    }
    EXPECT_EQ(run.reported[57].index, 57U);
    EXPECT_EQ(run.reported[57].stream.status, c.status);
    EXPECT_EQ(run.reported[57].stream.bzResult, c.bzResult);
  }
}

TEST(Bz2EntryPool, AStreamWithARandomisedBlockDecodesAsInLibbz2) {
  // The first block decodes with the engine's decoder, the rest with libbz2.
  const std::string stream = RandomiseBlock(Bz2Compress(NumberedLines(300'000), 1), 1);
  const SerialDecode expected = Bz2SerialDecode(stream);
  ASSERT_EQ(expected.result, 4);
  // The short stream in front gives the randomised one index 1, so its output must land in the
  // second string.
  const PoolRun run = RunPool({Bz2Compress("before", 9), stream}, 2);
  EXPECT_TRUE(run.accepted);
  ASSERT_EQ(run.reported.size(), 2U);
  EXPECT_EQ(run.reported[1].stream.status, Bz2StreamStatus::Complete);
  EXPECT_EQ(run.reported[1].stream.outputBytes, expected.output.size());
  EXPECT_TRUE(run.outputs[1] == expected.output);
}

}  // namespace
