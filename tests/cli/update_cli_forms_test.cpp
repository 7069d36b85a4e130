// The three forms an entry can arrive in (a patch against the player's file,
// a .zst stream, a .bz2 stream) and the way back from a patch that cannot
// serve, run by update-cli against real servers on loopback.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/bz2_streams.h"
#include "support/fault_server.h"
#include "support/php_server.h"
#include "support/run_program.h"
#include "support/started_program.h"
#include "support/temp_folder.h"
#include "support/test_site.h"
#include "support/zstd_frames.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kLarge = 9'437'185;  // fetched alone, by GET

// Version 2 of a game pack: version 1 with a few places changed.
std::string Version(int number) {
  std::string content = RandomBytes(1'500'000, 21);
  for (int n = 1; n < number; ++n) {
    for (std::size_t at : {100'000U, 700'000U, 1'300'000U}) {
      content.replace(at + static_cast<std::size_t>(n) * 1'000, 4'000, RandomBytes(4'000, 40 + n));
    }
  }
  return content;
}

class UpdateCliForms : public ::testing::Test {
 protected:
  ProgramResult Update(const std::string& baseAddress) const {
    return RunProgram({BuiltProgram("update-cli"), "--dir", player_.path().string(), baseAddress});
  }

  // Leaves nothing half-written beside the entries.
  void ExpectNoPartialFiles() const {
    for (const auto& item : fs::recursive_directory_iterator(player_.path())) {
      EXPECT_FALSE(item.path().string().ends_with(".part")) << item.path();
    }
  }

  // pack.dat at version 2 with a patch from version 1, and as .zst: on its
  // own it would travel in a batch; the manifest's zsize makes its .zst
  // fetched alone.
  void PublishPack() {
    site_.Add({.path = "pack.dat",
               .content = Version(2),
               .zst = true,
               .zsize = kLarge,
               .olderContents = {Version(1)}});
    site_.Add({.path = "readme.txt", .content = "welcome\n"});
    site_.Publish();
  }

  TestSite site_;
  TempFolder player_;
};

TEST_F(UpdateCliForms, PatchDayFetchesOnlyThePatchOfTheFileThePlayerHas) {
  PublishPack();
  player_.Write("pack.dat", Version(1));
  player_.Write("readme.txt", "welcome\n");
  FaultServer server(site_.root());

  const ProgramResult result = Update(server.BaseAddress());

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFileBytes(player_ / "pack.dat"), Version(2));
  EXPECT_EQ(server.Requests(PatchName("pack.dat", Version(1))), 1);
  EXPECT_EQ(server.Requests("pack.dat.zst"), 0);
  EXPECT_EQ(server.Requests("pack.dat.bz2"), 0);
  ExpectNoPartialFiles();
}

TEST_F(UpdateCliForms, FileNoPatchStartsFromComesWholeAsZst) {
  PublishPack();
  player_.Write("pack.dat", Version(3));
  player_.Write("readme.txt", "welcome\n");
  FaultServer server(site_.root());

  const ProgramResult result = Update(server.BaseAddress());

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadFileBytes(player_ / "pack.dat"), Version(2));
  EXPECT_EQ(server.Requests("pack.dat.zst"), 1);
  EXPECT_EQ(server.Requests(PatchName("pack.dat", Version(1))), 0);
}

// The second run's quick check does not hash files older than the last
// update, but a file with patches is hashed: its digest picks the patch.
TEST_F(UpdateCliForms, QuickCheckAfterAnUpdateStillFindsThePatch) {
  site_.Add(
      {.path = "pack.dat", .content = Version(1), .timestamp = 1.0, .zst = true, .zsize = kLarge});
  site_.Publish();
  {
    FaultServer server(site_.root());
    ASSERT_EQ(Update(server.BaseAddress()).exitCode, 0);
  }
  TestSite next;
  next.Add({.path = "pack.dat",
            .content = Version(2),
            .timestamp = 2.0,
            .zst = true,
            .zsize = kLarge,
            .olderContents = {Version(1)}});
  next.Publish();
  FaultServer server(next.root());

  const ProgramResult result = Update(server.BaseAddress());

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadFileBytes(player_ / "pack.dat"), Version(2));
  EXPECT_EQ(server.Requests(PatchName("pack.dat", Version(1))), 1);
  EXPECT_EQ(server.Requests("pack.dat.zst"), 0);
}

struct PatchFault {
  const char* name;
  std::function<std::string()> patch;  // published in place of the patch, when set
  std::function<void(TestSite& site, FaultServer& server)> serve;  // when set
};

void PrintTo(const PatchFault& fault, std::ostream* out) {
  *out << fault.name;
}

class UpdateCliPatchFaults : public UpdateCliForms,
                             public ::testing::WithParamInterface<PatchFault> {};

// Whatever is wrong with the patch, the entry comes whole in the same run,
// with nothing shown to the player.
TEST_P(UpdateCliPatchFaults, FallsBackToTheWholeFileInTheSameRun) {
  const PatchFault& fault = GetParam();
  site_.Add({.path = "pack.dat",
             .content = Version(2),
             .zst = true,
             .zsize = kLarge,
             .olderContents = {Version(1)},
             .firstPatch = fault.patch ? std::optional(fault.patch()) : std::nullopt});
  site_.Publish();
  player_.Write("pack.dat", Version(1));
  FaultServer server(site_.root());
  if (fault.serve) fault.serve(site_, server);

  const ProgramResult result = Update(server.BaseAddress());

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out.ends_with("Download complete, You may start the game\n")) << result.out;
  EXPECT_EQ(ReadFileBytes(player_ / "pack.dat"), Version(2));
  EXPECT_EQ(server.Requests("pack.dat.zst"), 1);
  ExpectNoPartialFiles();
}

const std::string kPatch = PatchName("pack.dat", Version(1));

std::string RightPatch() {
  return ZstdCompress(Version(2), {.level = 19, .prefix = Version(1)});
}

INSTANTIATE_TEST_SUITE_P(
    , UpdateCliPatchFaults,
    ::testing::Values(
        PatchFault{"Missing", {}, [](TestSite& site, FaultServer&) { site.RemoveFile(kPatch); }},
        PatchFault{"ErrorStatus",
                   {},
                   [](TestSite&, FaultServer& server) {
                     server.Break(kPatch, {.fault = Fault::Status, .status = 403});
                   }},
        PatchFault{"Endless",
                   {},
                   [](TestSite&, FaultServer& server) {
                     server.Break(kPatch, {.fault = Fault::Endless});
                   }},
        PatchFault{"DamagedByte",
                   [] {
                     std::string patch = RightPatch();
                     patch[patch.size() / 2] ^= 0x40;
                     return patch;
                   }},
        PatchFault{"CutFrame", [] { return RightPatch().substr(0, 2'000); }},
        PatchFault{"BytesAfterTheFrame", [] { return RightPatch() + "more"; }},
        // Made against other content than its name says: the result fails the digests.
        PatchFault{"OtherBase",
                   [] { return ZstdCompress(Version(2), {.level = 19, .prefix = Version(3)}); }},
        // Makes content one byte longer than the entry's.
        PatchFault{
            "WrongSize",
            [] { return ZstdCompress(Version(2) + "x", {.level = 19, .prefix = Version(1)}); }},
        PatchFault{"ErrorPage", [] { return std::string("<html>Not here</html>"); }}),
    [](const ::testing::TestParamInfo<PatchFault>& info) { return info.param.name; });

struct StreamFault {
  const char* name;
  std::function<void(TestSite& site)> apply;
};

void PrintTo(const StreamFault& fault, std::ostream* out) {
  *out << fault.name;
}

class UpdateCliZstdFaults : public UpdateCliForms,
                            public ::testing::WithParamInterface<StreamFault> {};

// A whole .zst stream that is wrong fails the run like a wrong .bz2 one: the
// player's file keeps its content, and the box says why.
TEST_P(UpdateCliZstdFaults, FailsAndLeavesThePlayersFileAlone) {
  site_.Add({.path = "pack.dat", .content = Version(2), .zst = true, .zsize = kLarge});
  site_.Publish();
  player_.Write("pack.dat", Version(3));
  GetParam().apply(site_);
  FaultServer server(site_.root());

  const ProgramResult result = Update(server.BaseAddress());

  EXPECT_NE(result.err, "");
  EXPECT_TRUE(result.out.find("Download complete") == std::string::npos) << result.out;
  EXPECT_EQ(ReadFileBytes(player_ / "pack.dat"), Version(3));
}

INSTANTIATE_TEST_SUITE_P(
    , UpdateCliZstdFaults,
    ::testing::Values(StreamFault{"DamagedByte",
                                  [](TestSite& site) {
                                    std::string zst = ReadFileBytes(site.root() / "pack.dat.zst");
                                    zst[zst.size() / 2] ^= 0x40;
                                    site.ReplaceFile("pack.dat.zst", zst);
                                  }},
                      // Its blocks go on past the entry's size without the frame ending.
                      StreamFault{"Unended",
                                  [](TestSite& site) {
                                    site.ReplaceFile("pack.dat.zst",
                                                     ZstdUnendedFrame(RandomBytes(10'000'000, 5)));
                                  }},
                      // A window larger than a whole-file stream may ask for.
                      StreamFault{"WideWindow",
                                  [](TestSite& site) {
                                    site.ReplaceFile(
                                        "pack.dat.zst",
                                        ZstdCompress(Version(2),
                                                     {.windowLog = 27, .contentSize = false}));
                                  }}),
    [](const ::testing::TestParamInfo<StreamFault>& info) { return info.param.name; });

struct Resumed {
  const char* name;
  std::string player;     // the player's pack.dat before the update
  std::string requested;  // the stream fetched for it
  std::string saved;      // its bytes kept beside pack.dat
};

void PrintTo(const Resumed& resumed, std::ostream* out) {
  *out << resumed.name;
}

class UpdateCliResume : public UpdateCliForms, public ::testing::WithParamInterface<Resumed> {};

// A run killed while a stream arrives leaves its bytes beside the file, and
// the next run asks only for the rest.
TEST_P(UpdateCliResume, KilledRunIsContinuedWithARangeRequest) {
  const Resumed& resumed = GetParam();
  // Random content: the .zst is as large as the content, and the patch
  // carries the changed places.
  std::string older = RandomBytes(3'000'000, 8);
  std::string content = older;
  content.replace(1'000'000, 1'000'000, RandomBytes(1'000'000, 9));
  site_.Add({.path = "pack.dat",
             .content = content,
             .zst = true,
             .zsize = kLarge,
             .olderContents = {older}});
  site_.Publish();
  player_.Write("pack.dat", resumed.player == "older" ? older : "other");
  TempFolder logs;
  {
    FaultServer server(site_.root());
    server.Break(resumed.requested, {.fault = Fault::Stall, .after = 600'000});
    StartedProgram update(
        {BuiltProgram("update-cli"), "--dir", player_.path().string(), server.BaseAddress()},
        logs / "out", logs / "err");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto savedBytes = [&] {
      std::error_code error;
      const auto size = fs::file_size(player_ / resumed.saved, error);
      return error ? 0 : size;
    };
    while (std::chrono::steady_clock::now() < deadline && savedBytes() < 500'000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    update.Kill();
    EXPECT_EQ(update.Wait(), -1);
  }
  FaultServer server(site_.root());

  const ProgramResult result = Update(server.BaseAddress());

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadFileBytes(player_ / "pack.dat"), content);
  const std::vector<long long> starts = server.RangeStarts(resumed.requested);
  ASSERT_EQ(starts.size(), 1U);
  EXPECT_GE(starts[0], 500'000);
  ExpectNoPartialFiles();
}

INSTANTIATE_TEST_SUITE_P(
    , UpdateCliResume,
    ::testing::Values(Resumed{"Zst", "other", "pack.dat.zst", "pack.dat.zst.part"},
                      Resumed{"Patch", "older", PatchName("pack.dat", RandomBytes(3'000'000, 8)),
                              "pack.dat.zpatch.part"}),
    [](const ::testing::TestParamInfo<Resumed>& info) { return info.param.name; });

// Small entries travel in batches: a server that has their .zst streams
// sends them, one that has not sends .bz2, and the reply is cut either way.
TEST_F(UpdateCliForms, BatchesCarryZstOrBz2StreamsEntryByEntry) {
  const std::vector<std::string> contents = {RandomBytes(300'000, 1), "tiny\n",
                                             RandomBytes(50'000, 2) + std::string(90'000, 'a')};
  for (std::size_t i = 0; i < contents.size(); ++i) {
    site_.Add(
        {.path = "data\\file" + std::to_string(i) + ".bin", .content = contents[i], .zst = true});
  }
  site_.Publish();
  // The first's .bz2 is useless, so only its .zst can bring it; the second
  // has no .zst on this server.
  site_.ReplaceStream("data\\file0.bin", "not a stream");
  site_.RemoveFile("data/file1.bin.zst");
  PhpServer server(site_.root());

  const ProgramResult result = Update(server.BaseAddress());

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  for (std::size_t i = 0; i < contents.size(); ++i) {
    EXPECT_EQ(ReadFileBytes(player_ / ("data/file" + std::to_string(i) + ".bin")), contents[i]);
  }
}

}  // namespace
