// Large entries fetched several at once over a few kept-alive connections:
// the same files as one at a time, bars that count every transfer, and the
// first failure ending the run as it would alone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/bz2_streams.h"
#include "support/fault_server.h"
#include "support/temp_folder.h"
#include "support/test_site.h"
#include "support/update_run.h"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::int64_t kLarge = 9'437'185;  // fetched alone, by GET

struct LargeFile {
  std::string path;
  std::string content;
  std::int64_t size;  // in the manifest
};

// Four large entries; the first is the largest.
std::vector<LargeFile> LargeFiles() {
  return {{"a.dat", RandomBytes(300'000, 1), kLarge + 3},
          {"b.dat", NumberedLines(40'000), kLarge},
          {"c.dat", RandomBytes(250'000, 3), kLarge + 1},
          {"d.dat", RandomBytes(200'000, 4), kLarge + 2}};
}

class ConcurrentTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const LargeFile& file : files_) {
      site_.Add({.path = file.path, .content = file.content, .timestamp = 2.0, .size = file.size});
    }
    site_.Publish();
  }

  static UpdateRequest Request(const TempFolder& client, const FaultServer& server,
                               unsigned connections) {
    UpdateRequest request;
    request.client = client.path();
    request.baseAddress = server.BaseAddress();
    request.storedTimestamp = 1.0;
    request.connections = connections;
    return request;
  }

  static UpdateOutcome Update(const TempFolder& client, const FaultServer& server,
                              unsigned connections) {
    return RunUpdate(Request(client, server, connections));
  }

  // A client with an old first file, updated last at timestamp 1.
  static void MakeOld(const TempFolder& client) {
    client.Write("a.dat", "the good old a");
    client.Write("data.dat", DoubleBytes(1.0));
  }

  // Every file of a client with its bytes, the lock file left out.
  static std::map<std::string, std::string> Files(const TempFolder& client) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::directory_iterator(client.path())) {
      const std::string name = item.path().filename().string();
      if (name != ".update.lock") files[name] = ReadFileBytes(item.path());
    }
    return files;
  }

  // The values a control took, in order ("totalPosition", ...).
  static std::vector<std::int64_t> Values(const UpdateOutcome& run, const std::string& control) {
    std::vector<std::int64_t> values;
    const std::string prefix = control + ": ";
    for (const std::string& line : run.log) {
      if (line.rfind(prefix, 0) == 0) values.push_back(std::stoll(line.substr(prefix.size())));
    }
    return values;
  }

  std::vector<LargeFile> files_ = LargeFiles();
  TestSite site_;
};

TEST_F(ConcurrentTransfer, EntriesArriveAtOnceAndMatchAOneAtATimeRun) {
  // The first entry's reply stalls once: another entry's request arrives
  // meanwhile only when entries are fetched at once.
  std::map<unsigned, std::map<std::string, std::string>> results;
  for (const unsigned connections : {1U, 3U}) {
    SCOPED_TRACE("connections: " + std::to_string(connections));
    FaultServer server(site_.root());
    server.Break("a.dat.bz2", {.fault = Fault::Stall, .after = 5'000, .times = 1});
    const TempFolder client;
    MakeOld(client);

    const UpdateOutcome run = Update(client, server, connections);

    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    EXPECT_TRUE(run.inStep);
    if (connections == 1) {
      EXPECT_EQ(server.MostRepliesAtOnce(), 1);
    } else {
      EXPECT_GE(server.MostRepliesAtOnce(), 2);
      EXPECT_LE(server.MostRepliesAtOnce(), 3);
    }
    // The stalled reply is continued where it stopped.
    EXPECT_THAT(server.RangeStarts("a.dat.bz2"), ElementsAre(0, 5'000));
    results[connections] = Files(client);
  }
  EXPECT_TRUE(results[1] == results[3]);
  for (const LargeFile& file : files_) EXPECT_TRUE(results[3][file.path] == file.content);
  EXPECT_EQ(results[3].size(), files_.size() + 1);  // and data.dat, nothing left beside them
  EXPECT_EQ(results[3]["data.dat"], DoubleBytes(2.0));
}

TEST_F(ConcurrentTransfer, EveryTransferGoesOverAFewKeptAliveConnections) {
  for (const unsigned connections : {1U, 2U}) {
    SCOPED_TRACE("connections: " + std::to_string(connections));
    FaultServer server(site_.root());
    const TempFolder client;
    MakeOld(client);

    const UpdateOutcome run = Update(client, server, connections);

    EXPECT_TRUE(run.inStep);
    EXPECT_EQ(server.Requests("files.xml"), 1);
    for (const LargeFile& file : files_) EXPECT_EQ(server.Requests(file.path + ".bz2"), 1);
    // Five requests, over no more connections than the limit.
    EXPECT_LE(server.Connections(), static_cast<int>(connections));
    EXPECT_LE(server.MostRepliesAtOnce(), static_cast<int>(connections));
  }
}

TEST_F(ConcurrentTransfer, TheBarsCountEveryTransferAndFollowTheLargestEntry) {
  FaultServer server(site_.root());
  server.Break("a.dat.bz2", {.fault = Fault::Stall, .after = 0, .times = 1});
  const TempFolder client;
  MakeOld(client);

  const UpdateOutcome run = Update(client, server, 3);

  ASSERT_TRUE(run.inStep);
  std::int64_t streams = 0;
  for (const LargeFile& file : files_)
    streams += static_cast<std::int64_t>(Bz2(file.content).size());
  const std::vector<std::int64_t> total = Values(run, "totalPosition");
  EXPECT_EQ(*std::max_element(total.begin(), total.end()), streams);
  // The first entry, the largest, is in flight from the first byte to the
  // last of every other: the file bar shows it alone.
  const std::vector<std::int64_t> fileMax = Values(run, "fileMax");
  EXPECT_THAT(fileMax, Contains(files_[0].size));
  for (std::size_t i = 1; i < files_.size(); ++i) {
    EXPECT_THAT(fileMax, Not(Contains(files_[i].size))) << files_[i].path;
  }
}

TEST_F(ConcurrentTransfer, TheFirstFailureEndsTheRunAndStopsTheOthers) {
  struct Case {
    const char* name;
    std::optional<FaultRule> rule;  // of c.dat.bz2; none: it is an error page
    std::string message;            // after "Unable to download...: c.dat"
    int requests;                   // of c.dat.bz2
  };
  const std::vector<Case> cases = {
      // Cut short every time: it fails after its three tries.
      {"cut", FaultRule{.fault = Fault::Cut, .after = 5'000}, "c.dat.bz2: transfer closed", 3},
      // The writer refuses it at its first bytes.
      {"no bzip2 stream", std::nullopt, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultServer server(site_.root());
    server.Break("a.dat.bz2", {.fault = Fault::Stall, .after = 5'000});
    if (c.rule) {
      server.Break("c.dat.bz2", *c.rule);
    } else {
      site_.ReplaceStream("c.dat", "<html><body>Service unavailable</body></html>");
    }
    const TempFolder client;
    MakeOld(client);

    // The stalled reply would be given up only long after the failure; the
    // pauses between the failing tries give it time to bring its bytes.
    UpdateRequest request = Request(client, server, 4);
    request.stallTimeout = std::chrono::seconds(30);
    request.retryPause = std::chrono::milliseconds(200);
    const UpdateOutcome run = RunUpdate(request);

    const std::string named = "Unable to download...: c.dat";
    ASSERT_EQ(run.messages.size(), 1u);
    if (c.message.empty()) {
      EXPECT_EQ(run.messages[0], named);
    } else {
      EXPECT_THAT(run.messages[0], HasSubstr(named + "\n" + server.BaseAddress() + c.message));
    }
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(server.Requests("c.dat.bz2"), c.requests);
    // The stalled entry was stopped, not tried again (its request may not
    // even have been sent): its old file stays, and the bytes it received are
    // kept for the next run.
    EXPECT_LE(server.Requests("a.dat.bz2"), 1);
    const std::map<std::string, std::string> files = Files(client);
    EXPECT_EQ(files.at("a.dat"), "the good old a");
    EXPECT_EQ(files.at("data.dat"), DoubleBytes(1.0));
    if (c.rule) {
      EXPECT_TRUE(files.contains("a.dat.bz2.part"));
    }
    for (const auto& [name, bytes] : files) {
      EXPECT_FALSE(name.ends_with(".dat.part")) << name;
    }
  }
}

}  // namespace
