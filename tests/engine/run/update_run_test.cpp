/*
 * Runs whole updates of a client folder against a site served over HTTP and checks what the player
 * is left with: the files, data.dat, the status texts, the messages and the window. A test adds
 * entries to site_, calls StartServer to publish the list and start the server, then calls Update
 * one or more times and reads the outcome it returns. Broken servers are imitated by changing the
 * files under the site's root. The failure fixture starts from a data.dat of 1.0 and shares one
 * check that the run gave up without moving it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "support/php_server.h"
#include "support/temp_folder.h"
#include "support/test_site.h"
#include "support/update_run.h"

namespace {

using ::testing::ElementsAre;

// The standard fixes mt19937's sequence, so a seed gives the same bytes on every run and platform.
// Random bytes do not compress, which keeps a bzip2 stream about as long as its content; the
// size-dependent tests below rely on that.
std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

// The statuses shown, in order, are some of the expected ones, first and last included.
MATCHER_P(IsSubsequenceOf, expected, "") {
  const std::vector<std::string>& all = expected;
  // The empty check comes first because front() on an empty vector is undefined. `expected` itself
  // must hold at least one text.
  if (arg.empty() || arg.front() != all.front() || arg.back() != all.back()) return false;
  // `at` moves forward only, which enforces the order. With L, C, A, B, D expected, the shown L,
  // C, B, D stops at 0, 1, 3, 4 and matches; L, B, A, D fails, because after B at 3 the search for
  // A runs to the end. A match does not advance `at`, so a text shown twice in a row still passes.
  std::size_t at = 0;
  for (const std::string& shown : arg) {
    while (at < all.size() && all[at] != shown) ++at;
    if (at == all.size()) return false;
  }
  return true;
}

constexpr std::int64_t kLarge = 9'437'185;  // one byte above the single-request limit

// A published site served by PHP's built-in server, and an empty client folder.
class UpdateRun : public ::testing::Test {
 protected:
  // Publish comes first so that the server starts on a root that already holds files.xml.
  void StartServer() {
    site_.Publish();
    server_.emplace(site_.root());
  }

  // Needs StartServer first, since it dereferences server_. Repeated calls use the same client
  // folder and server, but the stored timestamp is not carried over from the last outcome: a
  // second run has to be given it.
  UpdateOutcome Update(bool fullCheck = false, double stored = 0.0) {
    UpdateRequest request;
    request.client = client_.path();
    request.baseAddress = server_->BaseAddress();
    request.fullCheck = fullCheck;
    request.storedTimestamp = stored;
    return RunUpdate(request);
  }

  // Takes forward slashes, while the entries' paths in the list use backslashes.
  std::string ClientFile(const std::string& relative) const {
    return ReadFileBytes(client_ / relative);
  }
  std::string StateFile() const { return ClientFile("data.dat"); }

  TestSite site_;
  TempFolder client_;
  // Optional because the server can start only once the test has filled and published the site.
  std::optional<PhpServer> server_;
};

TEST_F(UpdateRun, FreshFolderIsBroughtInStepByteForByte) {
  const std::string binary = RandomBytes(300'000, 1);
  site_.Add({.path = "a.txt", .content = "hello\n", .timestamp = 10.0});
  site_.Add({.path = "data\\sub\\b.bin", .content = binary, .timestamp = 30.0});
  // The space and the two-byte UTF-8 letter have to survive both the request and the creation of
  // the local file.
  site_.Add({.path = "data\\sp ace \xC3\xBC.txt", .content = "x y", .timestamp = 20.0});
  StartServer();

  const UpdateOutcome run = Update();

  // An entry's status shows with the next progress report, so one whose whole
  // stream shares a chunk with the next entry's start may never show.
  EXPECT_THAT(run.statuses,
              IsSubsequenceOf(std::vector<std::string>{
                  "Downloading updates list", "Checking files, please wait...", "Downloading a.txt",
                  "Downloading data\\sp ace \xC3\xBC.txt", "Downloading data\\sub\\b.bin",
                  "Download complete, You may start the game"}));
  // Only the first entry's place is fixed; the statuses of the later ones may be missing.
  EXPECT_EQ(run.statuses.at(2), "Downloading a.txt");
  EXPECT_EQ(run.statuses.back(), "Download complete, You may start the game");
  EXPECT_TRUE(run.messages.empty()) << run.messages.front();
  EXPECT_EQ(ClientFile("a.txt"), "hello\n");
  EXPECT_EQ(ClientFile("data/sub/b.bin"), binary);
  EXPECT_EQ(ClientFile("data/sp ace \xC3\xBC.txt"), "x y");
  // The largest timestamp, 30.0, and not the 20.0 of the entry added last.
  EXPECT_EQ(StateFile(), DoubleBytes(30.0));
  EXPECT_EQ(run.storedTimestamp, 30.0);
  EXPECT_TRUE(run.inStep);
}

TEST_F(UpdateRun, ManifestTransferShowsItsLengthOnBothBars) {
  StartServer();
  // Read after StartServer, because Publish writes files.xml.
  const auto length = std::to_string(std::filesystem::file_size(site_.root() / "files.xml"));

  const UpdateOutcome run = Update();

  // The log is searched, not the final window, because the end of the run sets the bars to other
  // values. The list has no entries and is so short that its size rounds to 0.0 MB.
  EXPECT_THAT(run.log, ::testing::Contains("fileMax: " + length));
  EXPECT_THAT(run.log, ::testing::Contains("totalMax: " + length));
  EXPECT_THAT(run.log, ::testing::Contains("totalPosition: " + length));
  EXPECT_THAT(run.log, ::testing::Contains("download: 0.0 MB of 0.0 MB"));
}

TEST_F(UpdateRun, EndPhaseFillsBarsHidesLinesAndEnablesButtons) {
  site_.Add({.path = "a.txt", .content = "a"});
  StartServer();

  const UpdateOutcome run = Update();

  ASSERT_EQ(run.ending, TDownloaderThread::Ending::EndPhase);
  // Position 1 of 1 is a full bar; the unreadable list in the next test ends at 0 of 1, an empty
  // one.
  EXPECT_EQ(run.window.filePosition, 1);
  EXPECT_EQ(run.window.fileMax, 1);
  EXPECT_EQ(run.window.totalPosition, 1);
  EXPECT_EQ(run.window.totalMax, 1);
  EXPECT_FALSE(run.window.downloadVisible);
  EXPECT_FALSE(run.window.speedVisible);
  EXPECT_EQ(run.window.downloadCaption, "");
  EXPECT_EQ(run.window.speedCaption, "");
  EXPECT_EQ(run.window.taskbarState, TaskbarState::NoProgress);
  EXPECT_TRUE(run.window.startEnabled);
  EXPECT_TRUE(run.window.fullCheckEnabled);
  // The taskbar showed progress while the file was fetched.
  const auto normal = std::find(run.log.begin(), run.log.end(), "taskbarState: normal");
  ASSERT_NE(normal, run.log.end());
  // The search starts at the first "normal", so a "noProgress" logged before the download does not
  // count.
  EXPECT_NE(std::find(normal, run.log.end(), "taskbarState: noProgress"), run.log.end());
}

TEST_F(UpdateRun, AListThatCannotBeReadLeavesTheBarsEmptyAndEnablesTheButtons) {
  site_.Add({.path = "a.txt", .content = "a"});
  StartServer();
  // Overwrites the list after Publish has written it. The temporary stream is closed at the end of
  // the statement, so the text is on disk before Update asks for it.
  std::ofstream(site_.root() / "files.xml", std::ios::trunc) << "no list here";

  const UpdateOutcome run = Update();

  ASSERT_EQ(run.ending, TDownloaderThread::Ending::EndPhase);
  EXPECT_FALSE(run.messages.empty());
  EXPECT_FALSE(run.inStep);
  EXPECT_EQ(run.window.filePosition, 0);
  EXPECT_EQ(run.window.fileMax, 1);
  EXPECT_EQ(run.window.totalPosition, 0);
  EXPECT_EQ(run.window.totalMax, 1);
  EXPECT_TRUE(run.window.startEnabled);
  EXPECT_TRUE(run.window.fullCheckEnabled);
}

TEST_F(UpdateRun, CurrentFolderFetchesNothingAndSaysUpToDate) {
  site_.Add({.path = "a.txt", .content = "a", .timestamp = 5.0});
  site_.Add({.path = "d\\b.txt", .content = "b", .timestamp = 6.0});
  StartServer();
  // Fatal, because the loop below means nothing unless this first run filled the folder.
  ASSERT_TRUE(Update().inStep);

  // The stored 6.0 equals the newest entry's timestamp. The quick check finds nothing newer and
  // the full check finds equal hashes, so both end with the same three statuses.
  for (const bool full : {false, true}) {
    const UpdateOutcome again = Update(full, 6.0);
    EXPECT_THAT(again.statuses,
                ElementsAre("Downloading updates list", "Checking files, please wait...",
                            "All files are up to date, You may start the game"));
    EXPECT_TRUE(again.inStep);
    EXPECT_EQ(StateFile(), DoubleBytes(6.0));
  }
}

TEST_F(UpdateRun, QuickCheckTrustsTimestampsWhileFullCheckHashes) {
  site_.Add({.path = "old.txt", .content = "server", .timestamp = 5.0});
  site_.Add({.path = "new.txt", .content = "same", .timestamp = 9.0});
  site_.Add({.path = "crit.txt", .content = "server", .timestamp = 5.0, .critical = true});
  site_.Add({.path = "keep.cfg", .content = "server", .timestamp = 9.0, .once = true});
  site_.Add({.path = "fresh.cfg", .content = "server", .timestamp = 5.0, .once = true});
  StartServer();
  client_.Write("old.txt", "local");
  client_.Write("new.txt", "same");
  client_.Write("crit.txt", "local");
  client_.Write("keep.cfg", "local");

  // With 5.0 stored, an entry stamped 5.0 is not newer and one stamped 9.0 is. Of the entries
  // already present, the quick check fetches crit.txt for its hash and new.txt for its timestamp.
  const UpdateOutcome quick = Update(false, 5.0);

  EXPECT_EQ(ClientFile("old.txt"), "local");     // timestamp not newer: not even hashed
  EXPECT_EQ(ClientFile("crit.txt"), "server");   // critical: hashed in both modes
  EXPECT_EQ(ClientFile("keep.cfg"), "local");    // once: never replaced
  EXPECT_EQ(ClientFile("fresh.cfg"), "server");  // once but missing: fetched
  EXPECT_NE(std::find(quick.statuses.begin(), quick.statuses.end(), "Downloading new.txt"),
            quick.statuses.end());  // newer timestamp: fetched though identical
  EXPECT_EQ(StateFile(), DoubleBytes(9.0));

  // No entry is newer than 9.0 now, so only the hash comparison can find that old.txt differs.
  // keep.cfg still differs from the server, yet the run counts as in step.
  const UpdateOutcome full = Update(true, 9.0);

  EXPECT_EQ(ClientFile("old.txt"), "server");
  EXPECT_EQ(ClientFile("keep.cfg"), "local");
  EXPECT_TRUE(full.inStep);
}

TEST_F(UpdateRun, LargeEntriesComeAloneAndFirstThenSmallOnesInBatches) {
  const std::string big = RandomBytes(70'000, 2);
  site_.Add({.path = "a.txt", .content = "small"});
  // The listed size, not the 70'000 bytes of content, makes this a large entry. It is added second
  // but has to be fetched first.
  site_.Add({.path = "big dir\\b\xC3\xA9 g.bin", .content = big, .size = kLarge});
  site_.Add({.path = "c.txt", .content = "small too"});
  StartServer();

  const UpdateOutcome run = Update();

  EXPECT_THAT(run.statuses, IsSubsequenceOf(std::vector<std::string>{
                                "Downloading updates list", "Checking files, please wait...",
                                "Downloading big dir\\b\xC3\xA9 g.bin", "Downloading a.txt",
                                "Downloading c.txt", "Download complete, You may start the game"}));
  EXPECT_EQ(run.statuses.at(2), "Downloading big dir\\b\xC3\xA9 g.bin");
  EXPECT_EQ(ClientFile("big dir/b\xC3\xA9 g.bin"), big);
  EXPECT_EQ(ClientFile("c.txt"), "small too");
  EXPECT_TRUE(run.inStep);
}

TEST_F(UpdateRun, BatchReplyThatIsNoStreamIsRetriedFromTheEntryItWasFor) {
  // Two batches of three: a and c just below the size of a large entry, b
  // enough to take the three past the batch limit. The endpoint answers its
  // first and third call with a message instead of streams.
  const std::map<std::string, std::string> contents = {{"a", RandomBytes(9'380'000, 1)},
                                                       {"b", RandomBytes(100'000, 2)},
                                                       {"c", RandomBytes(9'380'000, 3)},
                                                       {"d", "d"},
                                                       {"e", "e"},
                                                       {"f", "f"}};
  for (const auto& [name, content] : contents) {
    site_.Add({.path = name + ".txt", .content = content});
  }
  const auto streamSize = [&](const char* name) {
    return static_cast<std::int64_t>(
        std::filesystem::file_size(site_.root() / (std::string(name) + ".txt.bz2")));
  };
  // These check the sizes the batches depend on. The raw contents of a, b and c add up to
  // 18'860'000 bytes, 14'368 short of the limit of 18'874'368; only the few bytes bzip2 adds to
  // random data take the streams past it.
  ASSERT_LT(streamSize("a"), kLarge);
  ASSERT_LT(streamSize("c"), kLarge);
  ASSERT_GT(streamSize("a") + streamSize("b") + streamSize("c"), 2 * (kLarge - 1));
  std::filesystem::rename(site_.root() / "download.php", site_.root() / "endpoint.php");
  StartServer();
  // Wraps the real endpoint and counts calls in a file, because PHP keeps no variables between
  // requests. Calls 0 and 2 answer "Server busy" to the first try of each batch, calls 1 and 3
  // deliver the streams, and the counter ends at 4.
  std::ofstream(site_.root() / "download.php")
      << "<?php\n$calls = (int)@file_get_contents(__DIR__ . '/calls');\n"
         "file_put_contents(__DIR__ . '/calls', $calls + 1);\n"
         "if ($calls == 0 || $calls == 2) { echo 'Server busy'; exit; }\n"
         "require __DIR__ . '/endpoint.php';\n";

  const UpdateOutcome run = Update();

  EXPECT_TRUE(run.messages.empty()) << run.messages.front();
  EXPECT_EQ(ReadFileBytes(site_.root() / "calls"), "4");
  for (const auto& [name, content] : contents) {
    // A plain comparison, so that a failure prints the name and not megabytes of random bytes.
    EXPECT_TRUE(ClientFile(name + ".txt") == content) << name;
  }
  EXPECT_TRUE(run.inStep);
}

// Every failure ends with its report, status text 3 and a request to end the
// process, and leaves data.dat as it was.
class UpdateRunFailure : public UpdateRun {
 protected:
  void SetUp() override { client_.Write("data.dat", DoubleBytes(1.0)); }

  // Called after a test has checked its own messages. The exit code is 0 even for a failed run, so
  // the status text and the ending are what tell failure from success.
  void ExpectFailedRun(const UpdateOutcome& run) {
    EXPECT_EQ(run.statuses.back(), "Could not update files");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.ending, TDownloaderThread::Ending::ProcessExit);
    EXPECT_FALSE(run.window.startEnabled);
    EXPECT_EQ(StateFile(), DoubleBytes(1.0));
  }
};

TEST_F(UpdateRunFailure, ErrorPageForASingleRequestNamesTheEntry) {
  // kLarge makes this a request for the file itself. The HTML page is stored in the stream's place
  // and so arrives as a successful reply; only its bytes show that it is no bzip2 stream.
  site_.Add({.path = "dir\\big.bin", .content = "x", .timestamp = 2.0, .size = kLarge});
  site_.ReplaceStream("dir\\big.bin", "<html><body>404 Not Found</body></html>");
  StartServer();

  const UpdateOutcome run = Update(true);

  EXPECT_THAT(run.messages, ElementsAre("Unable to download...: dir\\big.bin"));
  ExpectFailedRun(run);
}

TEST_F(UpdateRunFailure, FileMissingOnTheServerIsRetriedOnceThenNamed) {
  site_.Add({.path = "a.txt", .content = "a", .timestamp = 2.0});
  site_.Add({.path = "Data\\Gone.txt", .content = "g", .timestamp = 2.0});
  site_.Add({.path = "z.txt", .content = "z", .timestamp = 2.0});
  // The entry stays in the list while its stream is gone, so the client asks for a file the server
  // does not have.
  std::filesystem::remove(site_.root() / "Data" / "Gone.txt.bz2");
  StartServer();

  const UpdateOutcome run = Update(true);

  EXPECT_THAT(run.messages, ElementsAre("Unable to download...: Data\\Gone.txt\n"
                                        "Path is case-sensitive - try to correct it."));
  EXPECT_EQ(ClientFile("a.txt"), "a");  // written before the failing entry
  ExpectFailedRun(run);
}

TEST_F(UpdateRunFailure, ReplyCutShortIsAFailureNotALoop) {
  site_.Add({.path = "a.txt", .content = RandomBytes(50'000, 3), .timestamp = 2.0});
  const std::string stream = ReadFileBytes(site_.root() / "a.txt.bz2");
  // The server sends the half stream as a complete reply, so the transfer itself succeeds. Only
  // the decompressor, still waiting for more input, can tell that something is missing.
  site_.ReplaceStream("a.txt", stream.substr(0, stream.size() / 2));
  StartServer();

  const UpdateOutcome run = Update(true);

  EXPECT_THAT(run.messages, ElementsAre("Unable to download...: a.txt"));
  ExpectFailedRun(run);
}

TEST_F(UpdateRunFailure, BytesAfterTheLastStreamReachAClosedDecompressor) {
  site_.Add({.path = "a.txt", .content = "all of it", .timestamp = 2.0});
  site_.ReplaceStream("a.txt", Bz2("all of it") + "trailing");
  StartServer();

  const UpdateOutcome run = Update(true);

  // More than one report may follow, so only the first is examined. The -2 in it is libbz2's
  // BZ_PARAM_ERROR.
  ASSERT_FALSE(run.messages.empty());
  // The box shows the whole chunk the bytes came in.
  EXPECT_THAT(run.messages.front(), ::testing::StartsWith("BZ_Error: -2: BZh"));
  EXPECT_THAT(run.messages.front(), ::testing::EndsWith("trailing"));
  EXPECT_EQ(ClientFile("a.txt"), "all of it");
  ExpectFailedRun(run);
}

TEST_F(UpdateRunFailure, FileThatCannotBeCreatedIsReported) {
  site_.Add({.path = "a.txt", .content = "a", .timestamp = 2.0});
  StartServer();
  // Opening a folder for writing fails with EISDIR, which is 21 on Linux, the number the message
  // starts with.
  std::filesystem::create_directory(client_.path() / "a.txt");  // a folder stands in the way

  const UpdateOutcome run = Update(true);

  ASSERT_FALSE(run.messages.empty());
  EXPECT_EQ(run.messages.front(),
            "21: FILE IN USE!\n\nYour game is running or file is being used by a different "
            "application. Please close the game first and try again!\n\na.txt: Is a directory");
  ExpectFailedRun(run);
}

TEST_F(UpdateRun, DigestMismatchIsReportedAndKeepsDataDatBehind) {
  client_.Write("data.dat", DoubleBytes(1.0));
  client_.Write("a.txt", "the previous a");
  // The listed hash is not that of the content, so the download is refused only after it has
  // arrived whole.
  site_.Add({.path = "a.txt",
             .content = "a",
             .timestamp = 2.0,
             .hash = std::string("00000000000000000000000000000000")});
  site_.Add({.path = "b.txt", .content = "b", .timestamp = 3.0});
  StartServer();

  const UpdateOutcome run = Update();

  EXPECT_THAT(run.messages, ElementsAre("a.txt: Hashes mismatch!"));
  EXPECT_EQ(run.statuses.back(), "Download complete, You may start the game");
  EXPECT_EQ(ClientFile("a.txt"), "the previous a");  // the download is not installed
  EXPECT_FALSE(std::filesystem::exists(client_.path() / "a.txt.part"));
  EXPECT_EQ(ClientFile("b.txt"), "b");
  // b.txt is installed, but data.dat does not move to its 3.0. If it did, the next quick check
  // would take a.txt's 2.0 for old and pass over the entry that failed.
  EXPECT_EQ(StateFile(), DoubleBytes(1.0));
  EXPECT_FALSE(run.inStep);
  EXPECT_TRUE(run.window.startEnabled);
}

}  // namespace
