// The streaming writer on batch replies: entries cut by their sizes and
// decoded whole on the pool.

#include <bzlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/transfer/stream_writer.h"
#include "support/bz2_streams.h"
#include "support/temp_folder.h"
#include "support/test_site.h"
#include "support/zstd_frames.h"

namespace {

// Copies each UTF-16 unit into one char, which is right only for ASCII paths such as the ones used
// here.
std::string Narrow(const std::u16string& text) {
  return {text.begin(), text.end()};
}

// Records the starts and the ends apart: the pool ends entries while later
// ones arrive, each kind in entry order.
struct EntryLog final : StreamWriter::Listener {
  void EntryStarted(const File& entry, bool first) override {
    started.push_back((first ? "first " : "") + Narrow(entry.path));
  }
  // Every result other than a match is logged as a mismatch; which digest was wrong is not told
  // apart here.
  void EntryFinished(const File& entry, DigestCheck check) override {
    finished.push_back((check == DigestCheck::Matched ? "" : "mismatch ") + Narrow(entry.path));
  }
  void EntryNotReplaced(const File& entry, int /*error*/) override {
    finished.push_back("in use " + Narrow(entry.path));
  }
  std::vector<std::string> started;
  std::vector<std::string> finished;
};

// The tests call this again to learn a stream's size, so they rely on equal content giving equal
// compressed bytes.
std::string Zstd(const std::string& content) {
  return ZstdCompress(content, {.level = 19, .windowLog = 23});
}

// The size is that of the compressed stream, since a batch reply is cut by it, while the MD5
// digest is taken over the decompressed content.
File Entry(const std::string& path, const std::string& content, std::size_t size) {
  return File(false, false, std::u16string(path.begin(), path.end()), Md5Hex(content),
              static_cast<std::int64_t>(size), 0.0);
}

class StreamWriterBatch : public testing::Test {
 protected:
  // The files in the folder afterwards with their contents.
  std::vector<std::pair<std::string, std::string>> Files() const {
    // Directory iteration has no fixed order, so the pairs are sorted before they are compared.
    // Paths are relative with forward slashes on every platform, which lets one expected list
    // serve all of them. A temporary file left behind would show up here as an extra pair.
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder.path())) {
      if (item.is_regular_file()) {
        files.emplace_back(std::filesystem::relative(item.path(), folder.path()).generic_string(),
                           ReadFileBytes(item.path()));
      }
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  TempFolder folder;
  // Must stay declared after the folder: members are initialised in declaration order, and this
  // one opens the folder's path.
  platform::RootFolder root = platform::RootFolder::Open(folder.path());
};

TEST_F(StreamWriterBatch, AReplyCutAtEveryByteGivesEveryFileWhole) {
  const std::string first = "first entry\n" + std::string(300, 'a') + "tail";
  const std::string second = NumberedLines(200);
  const std::string reply = Bz2(first) + Bz2(second) + Bz2(first);
  const auto list = [&] {
    // Built anew for every run, with the default File() as the end marker the writer stops at. The
    // sizes have to be the exact lengths of the streams in the reply, since each cut starts where
    // the one before it ended.
    return std::vector<File>{Entry("a.txt", first, Bz2(first).size()),
                             Entry("sub\\b.txt", second, Bz2(second).size()),
                             Entry("empty.txt", "", 0),  // written by the check, never sent
                             Entry("c.txt", first, Bz2(first).size()), File()};
  };
  std::filesystem::create_directory(folder.path() / "sub");
  // Already in the order Files() sorts into. The entry of size 0 is missing because the writer
  // steps over it: it takes no bytes of the reply, starts nothing and leaves no file.
  const std::vector<std::pair<std::string, std::string>> written = {
      {"a.txt", first}, {"c.txt", first}, {"sub/b.txt", second}};

  // Every split into two chunks, and one byte at a time (split 0).
  for (const unsigned workers : {1U, 2U}) {
    for (std::size_t split = 0; split < reply.size(); ++split) {
      SCOPED_TRACE("workers " + std::to_string(workers) + ", split " + std::to_string(split));
      std::vector<File> entries = list();
      StreamWriter writer(root, workers);
      writer.StartBatches(entries.data(), u"");
      EntryLog log;
      // Pairs of offset and length into the reply. For a reply of 10 bytes and split 4 they are
      // {0, 4} and {4, 6}; for split 0 they are replaced by ten chunks of one byte.
      std::vector<std::pair<std::size_t, std::size_t>> chunks = {{0, split},
                                                                 {split, reply.size() - split}};
      if (split == 0) {
        chunks.clear();
        for (std::size_t at = 0; at < reply.size(); ++at) chunks.emplace_back(at, 1);
      }
      for (const auto& [at, length] : chunks) {
        ASSERT_EQ(writer.Write(reply.data() + at, length, log).step, StreamStep::Accepted);
      }
      // The last entries may still be decoding on the pool when the final Write returns, so the
      // log and the folder can be checked only after this call.
      ASSERT_EQ(writer.FinishCutEntries(log).step, StreamStep::Accepted);

      // The writer stands on the end marker, so every entry was cut, including the one of size 0
      // that the reply holds nothing for.
      EXPECT_TRUE(writer.Current()->IsEndMarker());
      EXPECT_EQ(log.started, (std::vector<std::string>{"first a.txt", "sub\\b.txt", "c.txt"}));
      EXPECT_EQ(log.finished, (std::vector<std::string>{"a.txt", "sub\\b.txt", "c.txt"}));
      EXPECT_TRUE(Files() == written);
    }
  }
}

// The entry carries both lengths, that of the .bz2 stream in size and that of the .zst stream in
// zsize, so it can be cut correctly whichever of the two arrives.
File EntryWithZstd(const std::string& path, const std::string& content, std::size_t zsize) {
  File entry = Entry(path, content, Bz2(content).size());
  entry.zsize = static_cast<std::int64_t>(zsize);
  entry.form = Form::Zst;
  return entry;
}

// A server that has an entry's .zst sends it, one that has not sends its
// .bz2: each entry's first byte tells which of its sizes cuts it.
TEST_F(StreamWriterBatch, ZstAndBz2StreamsInOneReplyAreCutByTheirOwnSizes) {
  const std::string first = NumberedLines(3'000);
  const std::string second = "second\n" + std::string(5'000, 'b');
  const std::string third = RandomBytes(2'000, 3);
  // The middle entry is marked for .zst like its neighbours but arrives as bzip2. Cutting it by
  // zsize would put the start of the third stream in the wrong place.
  const std::string reply = Zstd(first) + Bz2(second) + Zstd(third);
  for (const unsigned workers : {1U, 2U}) {
    // Tries the splits 0 to 64 one by one, then every 61st: 64, 125, 186 and so on. The dense part
    // covers a first stream's header arriving in pieces, the wider steps keep the number of runs
    // down.
    for (std::size_t split = 0; split < reply.size(); split += split < 64 ? 1 : 61) {
      SCOPED_TRACE("workers " + std::to_string(workers) + ", split " + std::to_string(split));
      std::vector<File> entries = {EntryWithZstd("a.txt", first, Zstd(first).size()),
                                   EntryWithZstd("b.txt", second, Zstd(second).size()),
                                   EntryWithZstd("c.bin", third, Zstd(third).size()), File()};
      StreamWriter writer(root, workers);
      writer.StartBatches(entries.data(), u"");
      EntryLog log;
      // With split 0 this hands over no bytes at all, which has to be accepted as well.
      ASSERT_EQ(writer.Write(reply.data(), split, log).step, StreamStep::Accepted);
      ASSERT_EQ(writer.Write(reply.data() + split, reply.size() - split, log).step,
                StreamStep::Accepted);
      ASSERT_EQ(writer.FinishCutEntries(log).step, StreamStep::Accepted);

      EXPECT_TRUE(writer.Current()->IsEndMarker());
      EXPECT_EQ(log.finished, (std::vector<std::string>{"a.txt", "b.txt", "c.bin"}));
      EXPECT_TRUE(Files() == (std::vector<std::pair<std::string, std::string>>{
                                 {"a.txt", first}, {"b.txt", second}, {"c.bin", third}}));
    }
  }
}

// Forty files exist with old contents and one entry in the middle of the reply goes wrong.
// Whatever the number of workers, the entries before it must be replaced, and it and the ones
// after it must keep their old contents, even where the pool was given later entries already.
TEST_F(StreamWriterBatch, TheFirstEntryThatFailsEndsTheBatchAndNothingAfterItIsWritten) {
  constexpr std::size_t kCount = 40;
  constexpr std::size_t kBad = 17;
  std::vector<std::string> contents;
  std::vector<std::string> streams;
  for (std::size_t i = 0; i < kCount; ++i) {
    // Long texts and short random data alternate, so the entries differ in how long they take to
    // decode and a later one can be ready before an earlier one.
    contents.push_back(i % 2 == 0 ? NumberedLines(20'000 + i * 1'000)
                                  : RandomBytes(30'000, static_cast<std::uint32_t>(i)));
    streams.push_back(Bz2(contents.back()));
  }
  // size * 8 / 2 is a bit index halfway through the stream: for 1000 bytes it is bit 4000, in byte
  // 500.
  const std::string damaged = FlipBit(streams[kBad], streams[kBad].size() * 8 / 2);
  const std::string zst = Zstd(contents[kBad]);
  struct Case {
    const char* name;
    std::string stream;      // what the reply brings for the entry
    // A negative change is stored wrapped round and comes out right when added, because unsigned
    // arithmetic is modular: 100 + static_cast<std::size_t>(-5) is 95.
    std::size_t sizeChange;  // added to the entry's manifest size (zsize for a .zst stream)
    StreamStep step;
    int decoderResult;
  };
  // A size 5 too large makes the cut take five bytes of the next stream, and one 5 too small cuts
  // the stream's last five bytes off; both are decode errors. For the damaged bzip2 stream the
  // expected code comes from a serial decode of the same bytes, so the pool has to report the same
  // one.
  const std::vector<Case> cases = {
      {"a damaged stream", damaged, 0, StreamStep::DecodeError, Bz2SerialDecode(damaged).result},
      {"a stream that ends before its size", streams[kBad], 5, StreamStep::DecodeError,
       BZ_DATA_ERROR},
      {"a stream longer than its size", streams[kBad], static_cast<std::size_t>(-5),
       StreamStep::DecodeError, BZ_DATA_ERROR},
      {"a server's message", "Missing bad.bin.bz2", 0, StreamStep::NotBzip2, BZ_DATA_ERROR_MAGIC},
      {"a damaged .zst stream", FlipBit(zst, zst.size() * 8 / 2), 0, StreamStep::DecodeError,
       BZ_DATA_ERROR},
      {"a .zst stream that ends before its size", zst, 5, StreamStep::DecodeError, BZ_DATA_ERROR},
      {"a .zst stream longer than its size", zst, static_cast<std::size_t>(-5),
       StreamStep::DecodeError, BZ_DATA_ERROR},
  };
  for (const Case& c : cases) {
    for (const unsigned workers : {1U, 2U, 4U}) {
      SCOPED_TRACE(std::string(c.name) + ", workers " + std::to_string(workers));
      std::filesystem::remove_all(folder.path());
      std::filesystem::create_directories(folder.path());
      // The folder was removed and made again, so the root opened on the earlier one has to be
      // replaced before a writer uses it.
      root = platform::RootFolder::Open(folder.path());
      std::vector<File> entries;
      std::string reply;
      for (std::size_t i = 0; i < kCount; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bin";
        // Gives every target a content of its own, by which an untouched file can be told from a
        // replaced one.
        folder.Write(name, "old " + name);
        const std::string& stream = i == kBad ? c.stream : streams[i];
        const bool zstd = i == kBad && stream == zst;
        const std::size_t size = streams[i].size() + (i == kBad && !zstd ? c.sizeChange : 0);
        entries.push_back(Entry(name, contents[i], size));
        if (zstd) entries.back().zsize = static_cast<std::int64_t>(zst.size() + c.sizeChange);
        // A second failure further on changes nothing.
        reply += i == kBad + 10 ? FlipBit(stream, 100) : stream;
      }
      entries.emplace_back();
      StreamWriter writer(root, workers);
      writer.StartBatches(entries.data(), u"");
      EntryLog log;
      StreamOutcome outcome;
      // Stops at the first refusal. Decoding runs behind the arriving bytes, so the refusal may
      // come from a later Write than the one that brought the bad bytes.
      for (std::size_t at = 0; at < reply.size() && outcome.step == StreamStep::Accepted;
           at += 16'384) {
        outcome =
            writer.Write(reply.data() + at, std::min<std::size_t>(16'384, reply.size() - at), log);
      }
      // If all the bytes were taken before the failure came to light, it is this call that reports
      // it.
      if (outcome.step == StreamStep::Accepted) outcome = writer.FinishCutEntries(log);

      EXPECT_EQ(outcome.step, c.step);
      EXPECT_EQ(outcome.decoderResult, c.decoderResult);
      // Points at the entry that failed, however many later ones had been cut by then.
      EXPECT_EQ(writer.Current(), &entries[kBad]);
      // Entries 0 to 16 make 17 finished ones, the same number as the index of the bad entry.
      EXPECT_EQ(log.finished.size(), kBad);
      // Comes before the folder is read, so that no temporary file of an unfinished entry is
      // counted.
      writer.Abandon();
      std::vector<std::pair<std::string, std::string>> expected;  // no temporary file left
      for (std::size_t i = 0; i < kCount; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bin";
        expected.emplace_back(name, i < kBad ? contents[i] : "old " + name);
      }
      // Sorting by text puts f10.bin before f2.bin, unlike the order of the loop, so the list
      // needs the same sort as Files().
      std::sort(expected.begin(), expected.end());
      EXPECT_TRUE(Files() == expected);
    }
  }
}

}  // namespace
