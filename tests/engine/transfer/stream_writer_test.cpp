/*
 * Feeds bzip2 replies to a StreamWriter in chunks and checks the listener's events, the returned
 * outcomes and the files left in a temporary folder. A test builds a list of entries closed by a
 * default File(), starts the writer on it, and passes the reply through Write, which decodes one
 * stream after another and puts each file in place when its stream ends. The list must stay alive
 * while the writer runs, because Current points into it. The fixture's old files show whether a
 * refused or unfinished entry left its target alone. Most behaviour is checked with serial and
 * with block-parallel decoding.
 */
#include "engine/transfer/stream_writer.h"

#include <bzlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/bz2_streams.h"
#include "support/links.h"
#include "support/temp_folder.h"
#include "support/test_site.h"
#include "support/this_system.h"

namespace {

// Records what the writer tells its listener.
struct EntryLog final : StreamWriter::Listener {
  void EntryStarted(const File& entry, bool first) override {
    events.push_back((first ? "first " : "start ") +
                     std::string(entry.path.begin(), entry.path.end()));
  }
  // Tells the two digests apart: whatever is neither a match nor a wrong MD5 is logged as a wrong
  // SHA-256.
  void EntryFinished(const File& entry, DigestCheck check) override {
    const char* outcome = check == DigestCheck::Matched    ? "done "
                          : check == DigestCheck::WrongMd5 ? "mismatch "
                                                           : "wrong sha256 ";
    events.push_back(outcome + std::string(entry.path.begin(), entry.path.end()));
  }
  void EntryNotReplaced(const File& entry, int /*error*/) override {
    events.push_back("in use " + std::string(entry.path.begin(), entry.path.end()));
  }
  // Starts and ends share one list, so the order between them can be checked as well: an entry has
  // to be done before the next one starts.
  std::vector<std::string> events;
};

// The default of 10 is not the length of any stream here. These replies are not cut by size, as
// each bzip2 stream marks its own end, so the number only has to stay below the threshold for
// block-parallel decoding.
File Entry(std::u16string path, const std::string& content, std::int64_t size = 10) {
  return File(false, false, std::move(path), Md5Hex(content), size, 0.0);
}

// Contents large enough for several bzip2 blocks' worth of input calls, yet
// quick to split at every byte.
const std::string kFirst = "first entry\n" + std::string(300, 'a') + "tail";
const std::string kSecond = "second";

class StreamWriterTest : public testing::Test {
 protected:
  // The root is opened here and not in its initialiser, once the old files are there. No c.txt is
  // made, so tests that write it cover a new file beside replaced ones.
  void SetUp() override {
    folder.Write("a.txt", "old a");
    folder.Write("sub/b.txt", "old b");
    root = platform::RootFolder::Open(folder.path());
  }

  // The entries' files, and nothing else, in the folder afterwards.
  std::vector<std::string> Names() const {
    // Lists every regular file, so a leftover such as a.txt.part makes the comparison fail.
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder.path())) {
      if (item.is_regular_file()) {
        names.push_back(std::filesystem::relative(item.path(), folder.path()).generic_string());
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder;
  platform::RootFolder root;
  // Lives as long as the test. Tests that compare events inside a loop use a log of their own,
  // since this one would gather the events of all rounds.
  EntryLog log;
};

// The same steps with entries decoded on the worker thread alone (1) and
// block-parallel (2 workers, entries of the size that asks for it).
class StreamWriterDecoding : public StreamWriterTest, public testing::WithParamInterface<unsigned> {
 protected:
  // More than one worker is not enough for block-parallel decoding: the entry's size must reach
  // the threshold too, so the size follows the parameter.
  File Sized(std::u16string path, const std::string& content) const {
    return Entry(std::move(path), content, GetParam() > 1 ? StreamWriter::kParallelDecodeSize : 10);
  }
};

INSTANTIATE_TEST_SUITE_P(Workers, StreamWriterDecoding, testing::Values(1U, 2U));

TEST_F(StreamWriterTest, StreamsSplitAtEveryByteGiveEveryFileWhole) {
  // The sizes say which entries are decoded block-parallel.
  struct Case {
    const char* name;
    unsigned workers;
    std::int64_t outerSize;   // a.txt's and c.txt's
    std::int64_t middleSize;  // sub\b.txt's
  };
  const std::int64_t parallel = StreamWriter::kParallelDecodeSize;
  // The last case makes one writer change from parallel to serial decoding and back between
  // neighbouring streams, where bytes left over from one decoder have to reach the next.
  const std::vector<Case> cases = {
      {"serial", 1, 10, 10},
      {"block-parallel", 2, parallel, parallel},
      {"serial between block-parallel", 2, parallel, 10},
  };
  const std::string reply = Bz2(kFirst) + Bz2(kSecond) + Bz2(kFirst);
  for (const Case& c : cases) {
    // Both ends are included: split 0 starts with an empty Write, and a split at the full length
    // ends with an empty Write after the last entry is done. Both must be accepted.
    for (std::size_t split = 0; split <= reply.size(); ++split) {
      SCOPED_TRACE(std::string(c.name) + ", split at " + std::to_string(split));
      std::vector<File> list{Entry(u"a.txt", kFirst, c.outerSize),
                             Entry(u"sub\\b.txt", kSecond, c.middleSize),
                             Entry(u"c.txt", kFirst, c.outerSize), File()};
      StreamWriter writer(root, c.workers);
      writer.StartStreams(list.data(), u"");
      EntryLog entries;
      ASSERT_EQ(writer.Write(reply.data(), split, entries).step, StreamStep::Accepted);
      ASSERT_EQ(writer.Write(reply.data() + split, reply.size() - split, entries).step,
                StreamStep::Accepted);

      // No finishing call is needed, unlike with batches: the last entry is complete when the
      // Write that brings its last byte returns.
      EXPECT_TRUE(writer.Current()->IsEndMarker());
      EXPECT_EQ(entries.events,
                (std::vector<std::string>{"first a.txt", "done a.txt", "start sub\\b.txt",
                                          "done sub\\b.txt", "start c.txt", "done c.txt"}));
      EXPECT_EQ(ReadFileBytes(folder / "a.txt"), kFirst);
      EXPECT_EQ(ReadFileBytes(folder / "sub/b.txt"), kSecond);
      EXPECT_EQ(ReadFileBytes(folder / "c.txt"), kFirst);
      EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "c.txt", "sub/b.txt"}));
    }
  }
}

TEST_P(StreamWriterDecoding, TheTargetKeepsItsContentUntilTheStreamHasEnded) {
  const std::string stream = Bz2(kFirst);
  std::vector<File> list{Sized(u"a.txt", kFirst), File()};
  StreamWriter writer(root, GetParam());
  writer.StartStreams(list.data(), u"");
  // The condition leaves out the stream's last byte, so the old content is checked after every
  // byte but that one.
  for (std::size_t at = 0; at + 1 < stream.size(); ++at) {
    ASSERT_EQ(writer.Write(stream.data() + at, 1, log).step, StreamStep::Accepted);
    ASSERT_EQ(ReadFileBytes(folder / "a.txt"), "old a");
  }
  // This byte completes the stream, and the new content must be in place as soon as the call
  // returns, also when two workers decode it.
  ASSERT_EQ(writer.Write(stream.data() + stream.size() - 1, 1, log).step, StreamStep::Accepted);
  EXPECT_EQ(ReadFileBytes(folder / "a.txt"), kFirst);
}

TEST_P(StreamWriterDecoding, AWrongDigestLeavesTheOldFileAndGoesOn) {
  struct Case {
    const char* name;
    std::string sent;  // the content a.txt's stream brings
    std::string sha256OfA;
    std::string sha256OfB;  // empty: the entry names none
    const char* finished;
  };
  // The first case sends other content than the manifest's MD5 describes. In the second the MD5
  // matches and only the SHA-256 of a.txt differs, while sub\b.txt names a SHA-256 that fits its
  // content and must still be written.
  const std::vector<Case> cases = {
      {"a wrong MD5", "not what the manifest says", "", "", "mismatch a.txt"},
      // A file made to collide with the manifest's MD5 digest: the SHA-256
      // beside it, over the same bytes, keeps it out.
      {"a wrong SHA-256 beside a matching MD5", kFirst, std::string(64, '0'),
       "16367aacb67a4a017c8da8ab95682ccb390863780f7114dda0a0e0c55644c7c4", "wrong sha256 a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reply = Bz2(c.sent) + Bz2(kSecond);
    std::vector<File> list{Sized(u"a.txt", kFirst), Sized(u"sub\\b.txt", kSecond), File()};
    if (!c.sha256OfA.empty()) ParseSha256(list[0], c.sha256OfA);
    if (!c.sha256OfB.empty()) ParseSha256(list[1], c.sha256OfB);
    StreamWriter writer(root, GetParam());
    writer.StartStreams(list.data(), u"");
    EntryLog entries;

    // A wrong digest is no failed step. The stream decoded properly and its end is known, so the
    // writer tells the listener, drops the file and carries on with the next stream.
    EXPECT_EQ(writer.Write(reply.data(), reply.size(), entries).step, StreamStep::Accepted);
    EXPECT_EQ(entries.events, (std::vector<std::string>{"first a.txt", c.finished,
                                                        "start sub\\b.txt", "done sub\\b.txt"}));
    EXPECT_EQ(ReadFileBytes(folder / "a.txt"), "old a");
    EXPECT_EQ(ReadFileBytes(folder / "sub/b.txt"), kSecond);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
  }
}

TEST_P(StreamWriterDecoding, AnAbandonedOrRestartedEntryLeavesTheOldFile) {
  const std::string stream = Bz2(kFirst);
  std::vector<File> list{Sized(u"a.txt", kFirst), File()};
  StreamWriter writer(root, GetParam());
  writer.StartStreams(list.data(), u"");
  ASSERT_EQ(writer.Write(stream.data(), stream.size() / 2, log).step, StreamStep::Accepted);
  // Decoded data goes to a file with .part added to the target's name, which is why the old file
  // survives a broken transfer.
  EXPECT_TRUE(std::filesystem::exists(folder / "a.txt.part"));
  // Counts the compressed bytes taken in for the current entry, not the decoded ones.
  EXPECT_EQ(writer.EntryBytesIn(), static_cast<std::int64_t>(stream.size() / 2));

  // A broken transfer: the entry starts again from its first byte.
  writer.RestartEntry();
  EXPECT_EQ(writer.EntryBytesIn(), 0);
  // The whole stream is sent again from its first byte. Anything kept from the first half would
  // spoil the decoding or the digest.
  ASSERT_EQ(writer.Write(stream.data(), stream.size(), log).step, StreamStep::Accepted);
  EXPECT_EQ(ReadFileBytes(folder / "a.txt"), kFirst);

  std::vector<File> again{Sized(u"sub\\b.txt", kSecond), File()};
  // A writer that has come to the end of one list can be started on another.
  writer.StartStreams(again.data(), u"");
  // Five bytes only begin the stream. The temporary string lives until the full expression ends,
  // so the pointer is valid for the whole call.
  ASSERT_EQ(writer.Write(Bz2(kSecond).data(), 5, log).step, StreamStep::Accepted);
  // Leaves the target as it was and removes the .part file, which the list of names below would
  // show.
  writer.Abandon();
  EXPECT_EQ(ReadFileBytes(folder / "sub/b.txt"), "old b");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
}

TEST_P(StreamWriterDecoding, RefusalsAreOutcomes) {
  struct Case {
    const char* name;
    std::string reply;
    StreamStep step;
    int decoderResult;
    std::size_t consumed;  // NotBzip2: the bytes of the reply that the streams before took
  };
  const std::string first = Bz2(kFirst);
  const std::string both = first + Bz2(kSecond);
  // A reply that stops being bzip2 at the start of an entry is told apart from a damaged stream,
  // so the server's text can be found by the consumed count. Bytes after the last entry are a
  // decode error even if they begin like a bzip2 header, because no entry is left to take them.
  const std::vector<Case> cases = {
      {"a server message where the first stream should start", "Missing a.txt.bz2",
       StreamStep::NotBzip2, BZ_DATA_ERROR_MAGIC, 0},
      {"a server message where the second stream should start", first + "Missing b.txt.bz2",
       StreamStep::NotBzip2, BZ_DATA_ERROR_MAGIC, first.size()},
      {"bytes after the last stream", both + "BZh9", StreamStep::DecodeError, BZ_PARAM_ERROR, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<File> list{Sized(u"a.txt", kFirst), Sized(u"sub\\b.txt", kSecond), File()};
    StreamWriter writer(root, GetParam());
    writer.StartStreams(list.data(), u"");
    // The reply goes in with one call, so consumed counts from its first byte: 0 if the message
    // comes at once, and the length of the first stream if it follows that.
    const StreamOutcome outcome = writer.Write(c.reply.data(), c.reply.size(), log);
    EXPECT_EQ(outcome.step, c.step);
    EXPECT_EQ(outcome.decoderResult, c.decoderResult);
    if (c.step == StreamStep::NotBzip2) {
      EXPECT_EQ(outcome.consumed, c.consumed);
    }
    writer.Abandon();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
  }
}

// A writer of one entry alone ends with its stream: it opens no entry after
// it, and the bytes that follow, in the same chunk or a later one, are no
// stream.
TEST_P(StreamWriterDecoding, AnEntryAloneEndsWithItsStream) {
  const std::string stream = Bz2(kFirst);
  const std::string reply = stream + "Missing b.txt.bz2";
  for (std::size_t split = 0; split <= reply.size(); ++split) {
    SCOPED_TRACE("split at " + std::to_string(split));
    std::vector<File> list{Sized(u"a.txt", kFirst), Sized(u"sub\\b.txt", kSecond), File()};
    StreamWriter writer(root, GetParam());
    // The true makes a.txt report itself as the first entry, as the expected event shows.
    writer.StartAlone(list.data(), true, u"");
    EntryLog entries;
    // consumed counts from the start of the chunk given to that call, so the chunk's own offset
    // has to be added. Say the stream has 100 bytes: with split 40 the second call reports 60, and
    // 40 + 60 is 100. With split 110 the first call already meets the message and reports 100, and
    // the offset stays 0.
    std::size_t chunkStart = 0;
    StreamOutcome outcome = writer.Write(reply.data(), split, entries);
    if (outcome.step == StreamStep::Accepted) {
      chunkStart = split;
      outcome = writer.Write(reply.data() + split, reply.size() - split, entries);
    }

    EXPECT_EQ(outcome.step, StreamStep::NotBzip2);
    EXPECT_EQ(chunkStart + outcome.consumed, stream.size());
    // The writer has moved on to the second entry without opening it: the log holds no start for
    // sub\b.txt.
    EXPECT_EQ(writer.Current(), &list[1]);
    EXPECT_EQ(entries.events, (std::vector<std::string>{"first a.txt", "done a.txt"}));
    EXPECT_EQ(ReadFileBytes(folder / "a.txt"), kFirst);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
  }
}

TEST_F(StreamWriterTest, ADamagedBlockFailsTheEntryAndLeavesTheOldFile) {
  const std::string content = RandomBytes(1'900'000, 5);  // three blocks, past the threshold
  const std::string stream = Bz2(content);
  // Bit positions, made from byte offsets times 8. The outer two lie 2000 bytes from either end of
  // the stream, well inside the first and the last block.
  const std::vector<std::pair<const char*, std::uint64_t>> damages = {
      {"first block", 2'000 * 8},
      {"middle", stream.size() / 2 * 8},
      {"last block", (stream.size() - 2'000) * 8}};
  for (const auto& [where, bit] : damages) {
    const std::string damaged = FlipBit(stream, bit);
    for (unsigned workers : {1U, 2U}) {
      SCOPED_TRACE(std::string(where) + ", workers " + std::to_string(workers));
      // Here the size is the stream's real length, which is past the threshold, so the run with
      // two workers decodes block-parallel and the one with a single worker serially. Both must
      // give the same error.
      std::vector<File> list{Entry(u"a.txt", content, static_cast<std::int64_t>(stream.size())),
                             File()};
      StreamWriter writer(root, workers);
      writer.StartStreams(list.data(), u"");
      StreamOutcome outcome;
      // There is no finishing call to report a late error, so the damage has to come out of one of
      // these writes, at the latest the one with the last bytes.
      for (std::size_t at = 0; at < damaged.size() && outcome.step == StreamStep::Accepted;
           at += 65'536) {
        outcome = writer.Write(damaged.data() + at,
                               std::min<std::size_t>(65'536, damaged.size() - at), log);
      }
      EXPECT_EQ(outcome.step, StreamStep::DecodeError);
      EXPECT_EQ(outcome.decoderResult, BZ_DATA_ERROR);
      EXPECT_EQ(ReadFileBytes(folder / "a.txt"), "old a");
      // Abandon has not been called and the writer still exists, so the failed entry must have
      // removed its .part file itself.
      EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
    }
  }
}

TEST_F(StreamWriterTest, TheFirstEntryNamedLikeTheLauncherIsWrittenAsNew) {
  const std::string reply = Bz2(kFirst) + Bz2(kSecond);
  std::vector<File> list{Entry(u"launcher", kFirst), Entry(u"a.txt", kSecond), File()};
  StreamWriter writer(root, 1);
  // The second argument names the launcher's own file. An entry with that path goes to the same
  // name with .new added, and the launcher's own path is left alone.
  writer.StartStreams(list.data(), u"launcher");
  ASSERT_EQ(writer.Write(reply.data(), reply.size(), log).step, StreamStep::Accepted);
  EXPECT_EQ(ReadFileBytes(folder / "launcher.new"), kFirst);
  EXPECT_FALSE(std::filesystem::exists(folder / "launcher"));
  EXPECT_EQ(ReadFileBytes(folder / "a.txt"), kSecond);
}

TEST_F(StreamWriterTest, AnEntryThatLinksOutOfTheRootIsNotWritten) {
  TempFolder outside;
  const std::filesystem::path victim = outside.Write("victim", "keep me");
  // Two ways out of the root: a link in the place of the file itself, and a link in the place of a
  // folder on the way to it.
  MakeSymlink(victim, folder / "link.txt");
  MakeSymlink(outside.path(), folder / "away");
  const std::string stream = Bz2(kFirst);

  for (const std::u16string path : {u"link.txt", u"away\\new.txt"}) {
    std::vector<File> list{Entry(path, kFirst), File()};
    StreamWriter writer(root, 1);
    writer.StartStreams(list.data(), u"");
    const StreamOutcome outcome = writer.Write(stream.data(), stream.size(), log);
    EXPECT_EQ(outcome.step, StreamStep::OpenFailed);
    // The outcome carries the platform layer's own code for a path that leaves the root, so this
    // refusal can be told from an ordinary failure to open.
    EXPECT_EQ(outcome.systemError, platform::kLeadsOutside);
    EXPECT_TRUE(outcome.firstEntry);
  }
  EXPECT_EQ(ReadFileBytes(victim), "keep me");
  // Counts the entries of the outside folder. Only the victim may be there, so neither new.txt nor
  // a temporary file was made through the link.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(StreamWriterTest, AnEntryBehindALinkThatStaysInsideIsWrittenThere) {
  // The link's target is relative and stays below the root, so the path is followed and sub/b.txt
  // gets the content. Links as such are not refused, only those that lead out.
  MakeSymlink("sub", folder / "alias");
  const std::string stream = Bz2(kFirst);
  std::vector<File> list{Entry(u"alias\\b.txt", kFirst), File()};
  StreamWriter writer(root, 1);
  writer.StartStreams(list.data(), u"");
  ASSERT_EQ(writer.Write(stream.data(), stream.size(), log).step, StreamStep::Accepted);
  EXPECT_EQ(ReadFileBytes(folder / "sub/b.txt"), kFirst);
}

// A link in the target's place, to a file elsewhere inside the root, gives
// the new file that file's permissions and is replaced by it.
TEST_F(StreamWriterTest, AReplacedFileKeepsItsPermissions) {
  if (kOnWindows) GTEST_SKIP() << "Windows files have no POSIX permission bits to keep";
  // The two modes differ from each other, so the checks below show which file each new one took
  // its permissions from.
  std::filesystem::permissions(folder / "a.txt", std::filesystem::perms(0750));
  std::filesystem::permissions(folder / "sub/b.txt", std::filesystem::perms(0700));
  std::filesystem::create_directory(folder / "sub2");
  // A relative link is resolved from the folder that holds it, here sub2, so the target needs the
  // leading "../".
  MakeSymlink("../sub/b.txt", folder / "sub2" / "link.txt");
  const std::string reply = Bz2(kFirst) + Bz2(kSecond);
  std::vector<File> list{Entry(u"a.txt", kFirst), Entry(u"sub2\\link.txt", kSecond), File()};
  StreamWriter writer(root, 1);
  writer.StartStreams(list.data(), u"");
  ASSERT_EQ(writer.Write(reply.data(), reply.size(), log).step, StreamStep::Accepted);
  EXPECT_EQ(std::filesystem::status(folder / "a.txt").permissions(), std::filesystem::perms(0750));
  // The link itself gives way to a regular file. Writing through it would have changed sub/b.txt,
  // which the last check rules out.
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "sub2/link.txt"));
  EXPECT_EQ(ReadFileBytes(folder / "sub2/link.txt"), kSecond);
  EXPECT_EQ(std::filesystem::status(folder / "sub2/link.txt").permissions(),
            std::filesystem::perms(0700));
  EXPECT_EQ(ReadFileBytes(folder / "sub/b.txt"), "old b");
}

}  // namespace
