// Update runs against a static site, whose streams are objects named by
// their content's SHA-256 and fetched with one GET each: what arrives, what
// a broken or wrong object does, and that no failure costs the player a good
// file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/manifest/manifest_codec.h"
#include "engine/run/downloader_thread.h"
#include "engine/run/partial_files.h"
#include "support/bz2_streams.h"
#include "support/fault_server.h"
#include "support/temp_folder.h"
#include "support/test_site.h"
#include "support/update_run.h"

namespace {

using ::testing::HasSubstr;

constexpr int kSmallFiles = 150;
// Fetched alone, by a GET that may be continued with a range.
constexpr std::int64_t kLarge = 9'437'185;

// Spreads the files over seven folders with a space in their names, so that 3 and 10 both lie in
// "zone 3": maps\zone 3\tile3.dat and maps\zone 3\tile10.dat.
std::string SmallPath(int n) {
  return "maps\\zone " + std::to_string(n % 7) + "\\tile" + std::to_string(n) + ".dat";
}
// Contents must differ from file to file: objects are named by content, so two equal files would
// share one object and upset the count of one request each.
std::string SmallContent(int n) {
  return NumberedLines(1'000 + static_cast<std::size_t>(n) * 37) + std::to_string(n);
}

class StaticSite : public ::testing::Test {
 protected:
  StaticSite() {
    for (int n = 0; n < kSmallFiles; ++n) {
      site_.Add(
          {.path = SmallPath(n), .content = SmallContent(n), .timestamp = 2.0, .zst = n % 2 == 1});
    }
    // The entry states a size of 9,437,185 though its content has 300,000 bytes, so it is treated
    // as a large file without that much data being moved.
    site_.Add({.path = "pack.dat", .content = kPack, .timestamp = 2.0, .size = kLarge});
    site_.Publish();
    // Older than the entries' 2.0, so the run has all of them to fetch.
    client_.Write("data.dat", DoubleBytes(1.0));
    // The old file that a failed run must leave as it is.
    client_.Write("maps/zone 3/tile3.dat", "the good old tile");
  }

  UpdateOutcome Update() {
    // A test that has started a server of its own, for another site or with a fault, keeps it;
    // otherwise the fixture's site is served.
    if (!server_) server_.emplace(site_.root());
    UpdateRequest request;
    request.client = client_.path();
    request.baseAddress = server_->BaseAddress();
    // The same for every call, so a second run in one test still sees the entries as newer and
    // fetches them again, although the first run already brought them.
    request.storedTimestamp = 1.0;
    return RunUpdate(request);
  }

  // The site's name of a file's stream in the form the run takes.
  std::string Stream(int n) const {
    // Follows the constructor, which offers odd numbers as .zst: Stream(3) is a .zst object,
    // Stream(4) a .bz2 one.
    return site_.StreamName(SmallPath(n), n % 2 ? ".zst" : ".bz2");
  }

  void ExpectAllArrived() const {
    for (int n = 0; n < kSmallFiles; ++n) {
      // A failed ASSERT leaves only this helper; the calling test goes on.
      ASSERT_EQ(ReadFileBytes(client_ / SlashPath(SmallPath(n))), SmallContent(n)) << n;
    }
    EXPECT_EQ(ReadFileBytes(client_ / "pack.dat"), kPack);
  }

  // Names beside the entries' files that a finished run must not leave.
  std::vector<std::string> LeftOver() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::recursive_directory_iterator(client_.path())) {
      const std::string name = item.path().filename().string();
      // The suffix covers temporaries and saved streams alike, since "x.bz2.part" ends in ".part"
      // too.
      if (name.ends_with(".part") || name == PartialFiles::kListFileName) names.push_back(name);
    }
    return names;
  }

  const std::string kPack = RandomBytes(300'000, 5);
  TestSite site_{SiteLayout::Objects};
  TempFolder client_;
  // Empty until Update() or a test starts one. Declared after site_, so it is destroyed before the
  // folder of the fixture's site goes.
  std::optional<FaultServer> server_;
};

TEST_F(StaticSite, EveryFileComesByOneGetOfItsObject) {
  const UpdateOutcome run = Update();

  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(run.messages.empty()) << run.messages.front();
  EXPECT_TRUE(run.inStep);
  EXPECT_EQ(run.statuses.back(), "Download complete, You may start the game");
  ExpectAllArrived();
  for (int n = 0; n < kSmallFiles; ++n) EXPECT_EQ(server_->Requests(Stream(n)), 1) << n;
  EXPECT_EQ(server_->Requests(site_.StreamName("pack.dat", ".bz2")), 1);
  EXPECT_EQ(LeftOver(), std::vector<std::string>{});
  // Over at most the run's two connections, kept alive.
  EXPECT_LE(server_->Connections(), 2);
}

TEST_F(StaticSite, APatchIsAnObjectToo) {
  const std::string v1 = RandomBytes(400'000, 8);
  std::string v2 = v1;
  // Changes 1,000 of the 400,000 bytes and keeps the length, so that a patch from v1 is much
  // smaller than the whole file.
  v2.replace(200'000, 1'000, RandomBytes(1'000, 9));
  TestSite site(SiteLayout::Objects);
  site.Add({.path = "pack.dat", .content = v2, .timestamp = 2.0, .olderContents = {v1}});
  site.Publish();
  // The patch object is named after the MD5 of the content it starts from, so the client must hold
  // exactly v1 for it to apply.
  client_.Write("pack.dat", v1);
  server_.emplace(site.root());

  const UpdateOutcome run = Update();

  EXPECT_TRUE(run.messages.empty()) << run.messages.front();
  EXPECT_EQ(ReadFileBytes(client_ / "pack.dat"), v2);
  EXPECT_EQ(server_->Requests(site.StreamName("pack.dat", "." + Md5Hex(v1) + ".zpatch")), 1);
  // The whole stream was not fetched beside the patch, nor as a fallback after it.
  EXPECT_EQ(server_->Requests(site.StreamName("pack.dat", ".bz2")), 0);
}

// The launcher's own file comes from its object too: a static site names
// no stream by its path for a launcher that reads objects.
TEST_F(StaticSite, TheLauncherComesFromItsObject) {
  TestSite site(SiteLayout::Objects);
  site.SetSelf("launcher", "new launcher");
  site.Add({.path = "a.txt", .content = "a", .timestamp = 2.0});
  site.Publish();
  client_.Write("launcher", "old launcher");
  // Started before Update(), which would otherwise serve the fixture's site instead of this one.
  server_.emplace(site.root());

  const UpdateOutcome run = Update();

  EXPECT_TRUE(run.messages.empty()) << run.messages.front();
  EXPECT_EQ(ReadFileBytes(client_ / "launcher"), "new launcher");
  EXPECT_EQ(server_->Requests(site.StreamName("launcher", ".bz2")), 1);
  EXPECT_EQ(ReadFileBytes(client_ / "a.txt"), "a");
}

TEST_F(StaticSite, ABrokenGetIsAskedForAgain) {
  const std::vector<FaultRule> rules = {
      {.fault = Fault::Reset, .after = 100, .times = 1},
      {.fault = Fault::Cut, .after = 100, .times = 2},
      {.fault = Fault::Stall, .times = 1},
      {.fault = Fault::Status, .times = 1, .status = 503},
  };
  for (const FaultRule& rule : rules) {
    SCOPED_TRACE(static_cast<int>(rule.fault));
    // A new server for each rule, so that the request counts start at zero and no earlier fault is
    // left.
    server_.emplace(site_.root());
    server_->Break(Stream(3), rule);

    const UpdateOutcome run = Update();

    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    EXPECT_TRUE(run.inStep);
    // Each broken reply costs one request and the good one ends the series: the rule that cuts
    // twice leads to three requests.
    EXPECT_EQ(server_->Requests(Stream(3)), rule.times + 1);
    ExpectAllArrived();
  }
}

// Whatever the object is, the player's file keeps its content and the report
// names the file and the object's address.
TEST_F(StaticSite, AnObjectThatCannotServeEndsTheRunAndKeepsTheOldFile) {
  // A case either makes the server misbehave through a rule or changes the bytes it serves.
  struct Case {
    const char* name;
    std::optional<FaultRule> rule;
    std::optional<std::string> bytes;  // the object's bytes on the server
    std::string reason;
  };
  const std::string stream = Bz2(SmallContent(3));
  std::string damaged = stream;
  // Flips bits in the middle and keeps the length, so the size of the reply gives nothing away and
  // the fault shows only in decoding.
  damaged[damaged.size() / 2] ^= 0x55;
  // Four bytes too many and five too few are told by length. The error page and the damaged stream
  // have the right length and are told by their content.
  const std::vector<Case> cases = {
      {"missing", FaultRule{.fault = Fault::Status, .status = 404}, {}, ": HTTP 404"},
      {"endless", FaultRule{.fault = Fault::Endless}, {}, ": the reply is longer than"},
      {"longer", {}, stream + "tail", ": the reply is longer than"},
      {"shorter", {}, stream.substr(0, stream.size() - 5), ": the reply is shorter than"},
      {"an error page", {}, std::string(stream.size(), '<'), ": the reply is no stream"},
      {"damaged", {}, damaged, "BZ_Error"},
      {"always cut", FaultRule{.fault = Fault::Cut, .after = 10}, {}, "transfer closed with"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so that one case that loses the file does not fail those after
    // it.
    client_.Write("maps/zone 3/tile3.dat", "the good old tile");
    TestSite site(SiteLayout::Objects);
    site.Add({.path = SmallPath(3), .content = SmallContent(3), .timestamp = 2.0});
    // A sound file beside the broken one: the run must report failure even though this one can be
    // served.
    site.Add({.path = SmallPath(4), .content = SmallContent(4), .timestamp = 2.0});
    site.Publish();
    const std::string object = site.StreamName(SmallPath(3), ".bz2");
    if (c.bytes) site.ReplaceStream(SmallPath(3), *c.bytes);
    server_.emplace(site.root());
    if (c.rule) server_->Break(object, *c.rule);

    const UpdateOutcome run = Update();

    ASSERT_FALSE(run.messages.empty());
    // The reason may stand in the first message or the last, so both are searched as one text.
    EXPECT_THAT(run.messages.back() + run.messages.front(), HasSubstr(c.reason));
    EXPECT_EQ(run.statuses.back(), "Could not update files");
    EXPECT_FALSE(run.inStep);
    EXPECT_EQ(ReadFileBytes(client_ / "maps/zone 3/tile3.dat"), "the good old tile");
    // The stored timestamp must not move on after a failure, or the next run would take the
    // missing file for one it already has.
    EXPECT_EQ(ReadFileBytes(client_ / "data.dat"), DoubleBytes(1.0));
    for (const auto& item : std::filesystem::recursive_directory_iterator(client_.path())) {
      // A temporary of a decoded file must be gone. A saved stream, ending in ".bz2.part", is not
      // looked at here.
      EXPECT_FALSE(item.path().string().ends_with(".dat.part")) << item.path();
    }
  }
}

}  // namespace
