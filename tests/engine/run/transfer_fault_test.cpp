// Update runs against a server that breaks its replies: every broken transfer
// is tried again, no run waits for ever, and no failure costs the player a
// good file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "engine/run/downloader_thread.h"
#include "engine/run/partial_files.h"
#include "support/bz2_streams.h"
#include "support/fault_server.h"
#include "support/temp_folder.h"
#include "support/test_site.h"
#include "support/update_run.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// This is 9 * 1'048'576 + 1, one byte over 9 MiB.
constexpr std::int64_t kLarge = 9'437'185;  // fetched alone, by GET
// Random bytes: their bzip2 form is as large as they are, so a reply can
// break in the middle of it.
const std::string kBig = RandomBytes(200'000, 7);

class TransferFault : public ::testing::Test {
 protected:
  // The framework calls this before a test, and the looped tests call it again for each case.
  // Replacing server_ drops the old fault rules and request counts, but the client folder is not
  // emptied: files other than the two rewritten here stay from one case to the next.
  void SetUp() override {
    client_.Write("big.dat", "the good old file");
    client_.Write("data.dat", DoubleBytes(1.0));
    // The listed size is kLarge while the content has 200'000 bytes. The listed size puts the
    // entry on the path for large files without 9 MiB having to travel.
    site_.Add({.path = "big.dat", .content = kBig, .timestamp = 2.0, .size = kLarge});
    site_.Publish();
    server_.emplace(site_.root());
  }

  UpdateOutcome Update() {
    UpdateRequest request;
    request.client = client_.path();
    request.baseAddress = server_->BaseAddress();
    request.storedTimestamp = 1.0;
    request.manifestLimit = manifestLimit_;
    return RunUpdate(request);
  }

  std::string Address(const std::string& path) const { return server_->BaseAddress() + path; }

  // The client's files other than the lock file.
  std::vector<std::string> ClientNames() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(client_.path())) {
      const std::string name = item.path().filename().string();
      // The run's own bookkeeping: its lock and the list of its partial files.
      if (name != TDownloaderThread::kLockFileName && name != PartialFiles::kListFileName) {
        names.push_back(name);
      }
    }
    // directory_iterator promises no order, so the names are sorted to compare with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  TestSite site_;
  TempFolder client_;
  std::optional<FaultServer> server_;
  std::size_t manifestLimit_ = 64u << 20;
};

TEST_F(TransferFault, BrokenTransfersAreTriedAgainAndTheRunSucceeds) {
  struct Case {
    const char* name;
    std::string path;
    FaultRule rule;
  };
  const std::vector<Case> cases = {
      {"manifest reset", "files.xml", {.fault = Fault::Reset, .after = 10, .times = 2}},
      {"manifest stall", "files.xml", {.fault = Fault::Stall, .after = 10, .times = 1}},
      {"entry cut short", "big.dat.bz2", {.fault = Fault::Cut, .after = 5'000, .times = 2}},
      {"entry reset", "big.dat.bz2", {.fault = Fault::Reset, .after = 5'000, .times = 1}},
      {"entry stall", "big.dat.bz2", {.fault = Fault::Stall, .after = 5'000, .times = 1}},
      {"entry 503", "big.dat.bz2", {.fault = Fault::Status, .times = 2, .status = 503}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp comes before Break because it replaces server_, and a rule set earlier would be lost
    // with the old one.
    SetUp();
    client_.Write("big.dat", "the good old file");
    server_->Break(c.path, c.rule);

    const UpdateOutcome run = Update();

    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    EXPECT_TRUE(run.inStep);
    // The broken replies plus the good one: with times = 2 the file is asked for 3 times, with
    // times = 1 twice.
    EXPECT_EQ(server_->Requests(c.path), c.rule.times + 1);
    EXPECT_EQ(ReadFileBytes(client_ / "big.dat"), kBig);
    EXPECT_EQ(ClientNames(), (std::vector<std::string>{"big.dat", "data.dat"}));
  }
}

// These rules set no `times`, and the fault lasts through every attempt. A cut or stalled transfer
// is given up after 3 requests, while a 404 is final after 1, unlike the 503 above, which is
// repeated.
TEST_F(TransferFault, AnEntryThatNeverArrivesLeavesTheOldFileAndSaysWhy) {
  struct Case {
    const char* name;
    FaultRule rule;
    std::string reason;
    int requests;
    bool bytesSaved;  // for the next run to continue from
  };
  const std::vector<Case> cases = {
      {"always cut", {.fault = Fault::Cut, .after = 5'000}, "transfer closed with", 3, true},
      {"always stalled", {.fault = Fault::Stall, .after = 5'000}, "Operation too slow", 3, true},
      {"not found",
       {.fault = Fault::Status, .status = 404, .body = "gone"},
       ": HTTP 404",
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    client_.Write("big.dat", "the good old file");
    // SetUp keeps what the previous case saved. Left in place, the partial file could let this
    // case continue from those bytes, and "not found" would list a file it expects to be absent.
    std::filesystem::remove(client_ / "big.dat.bz2.part");
    server_->Break("big.dat.bz2", c.rule);

    const UpdateOutcome run = Update();

    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_THAT(run.messages[0],
                HasSubstr("Unable to download...: big.dat\n" + Address("big.dat.bz2")));
    EXPECT_THAT(run.messages[0], HasSubstr(c.reason));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(server_->Requests("big.dat.bz2"), c.requests);
    EXPECT_EQ(ReadFileBytes(client_ / "big.dat"), "the good old file");
    // Still 1.0, below the entry's 2.0, so the next quick check picks big.dat again.
    EXPECT_EQ(ReadFileBytes(client_ / "data.dat"), DoubleBytes(1.0));
    // Never in the target's place: the received bytes stay beside it.
    const std::vector<std::string> expected =
        c.bytesSaved ? std::vector<std::string>{"big.dat", "big.dat.bz2.part", "data.dat"}
                     : std::vector<std::string>{"big.dat", "data.dat"};
    EXPECT_EQ(ClientNames(), expected);
  }
}

TEST_F(TransferFault, AManifestWithAnErrorStatusIsNoManifest) {
  // An empty document as the error page's body was once taken for an empty
  // manifest: "All files are up to date".
  server_->Break("files.xml", {.fault = Fault::Status, .status = 404, .body = "<files/>"});

  // The body is well-formed XML without entries, so the status code alone tells it from a real
  // list.
  const UpdateOutcome run = Update();

  EXPECT_THAT(run.messages, ElementsAre("Unable to download...: files.xml\n" +
                                        Address("files.xml") + ": HTTP 404"));
  EXPECT_EQ(run.statuses.back(), "Could not update files");
  EXPECT_EQ(run.ending, TDownloaderThread::Ending::EndPhase);
  EXPECT_FALSE(run.inStep);
  EXPECT_EQ(server_->Requests("files.xml"), 1);
}

TEST_F(TransferFault, AManifestThatNeverEndsIsCutOffAtItsLimit) {
  // 1u << 20 is 1'048'576 bytes, the "1 MiB" of the message. It is set before Update, which copies
  // it into the request.
  manifestLimit_ = 1u << 20;
  server_->Break("files.xml", {.fault = Fault::Endless});

  const UpdateOutcome run = Update();

  EXPECT_THAT(run.messages, ElementsAre("Unable to download...: files.xml\n" +
                                        Address("files.xml") + ": the reply is larger than 1 MiB"));
  EXPECT_EQ(run.ending, TDownloaderThread::Ending::EndPhase);
  // A reply over the limit is not tried again, unlike a stalled or reset one.
  EXPECT_EQ(server_->Requests("files.xml"), 1);
}

TEST_F(TransferFault, AManifestServerThatStallsEndsTheRunWithAReport) {
  server_->Break("files.xml", {.fault = Fault::Stall, .after = 5});

  const UpdateOutcome run = Update();

  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_THAT(run.messages[0], HasSubstr("files.xml\n" + Address("files.xml") + ": "));
  EXPECT_THAT(run.messages[0], HasSubstr("Operation too slow"));
  EXPECT_EQ(run.ending, TDownloaderThread::Ending::EndPhase);
  EXPECT_EQ(server_->Requests("files.xml"), 3);
}

TEST_F(TransferFault, ABrokenLargeEntryContinuesWhereItBroke) {
  const std::size_t stream = Bz2(kBig).size();
  server_->Break("big.dat.bz2", {.fault = Fault::Reset, .after = 120'000, .times = 1});

  const UpdateOutcome run = Update();

  EXPECT_TRUE(run.messages.empty()) << run.messages.front();
  EXPECT_EQ(ReadFileBytes(client_ / "big.dat"), kBig);
  const std::vector<long long> starts = server_->RangeStarts("big.dat.bz2");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], 0);
  // The client may have kept less than the server sent before the reset, so the second start is
  // checked as a range. If it were 110'000, the total sent would be the stream plus 10'000 bytes;
  // at 120'000 it would be exactly the stream.
  EXPECT_GT(starts[1], 0);
  EXPECT_LE(starts[1], 120'000);
  // What arrived before the break is not fetched again.
  EXPECT_EQ(server_->BytesSent("big.dat.bz2"),
            static_cast<long long>(stream) + 120'000 - starts[1]);
  EXPECT_EQ(ClientNames(), (std::vector<std::string>{"big.dat", "data.dat"}));
}

TEST_F(TransferFault, BytesSavedByAnEarlierRunAreContinuedOnlyWhenTheyStillFit) {
  const std::string stream = Bz2(kBig);
  // Must equal the ETag the test server gives for the same bytes. std::hash is promised to repeat
  // only within one run of a program, so the value is computed here, not written out.
  const std::string etag = "\"" + std::to_string(std::hash<std::string>()(stream)) + "\"";
  const std::size_t half = stream.size() / 2;
  struct Case {
    const char* name;
    std::string digest;
    std::string validator;
    long long rangeStart;  // of the one request
  };
  const std::vector<Case> cases = {
      {"same entry, same file on the server", Md5Hex(kBig), etag, static_cast<long long>(half)},
      {"the file changed on the server", Md5Hex(kBig), "\"other\"", static_cast<long long>(half)},
      {"saved for another version of the entry", Md5Hex("old"), etag, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // A partial file is one line, with the digest of the unpacked content and the server's
    // validator, followed by the packed bytes received so far.
    client_.Write("big.dat.bz2.part", c.digest + " " + c.validator + "\n" + stream.substr(0, half));

    const UpdateOutcome run = Update();

    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    EXPECT_EQ(ReadFileBytes(client_ / "big.dat"), kBig);
    // The vector has one element, so each case makes one request. A wrong digest is seen locally
    // and the request starts at 0; a changed validator shows only at the server, so the client
    // still asks from half and is sent the whole stream.
    EXPECT_EQ(server_->RangeStarts("big.dat.bz2"), std::vector<long long>{c.rangeStart});
    const bool resumed = c.validator == etag && c.rangeStart > 0;
    EXPECT_EQ(server_->BytesSent("big.dat.bz2"),
              static_cast<long long>(resumed ? stream.size() - half : stream.size()));
    EXPECT_EQ(ClientNames(), (std::vector<std::string>{"big.dat", "data.dat"}));
  }
}

}  // namespace
