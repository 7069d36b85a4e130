#include "engine/run/check_phase.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/binding/texts.h"
#include "engine/run/download_settings.h"
#include "engine/run/file_md5.h"
#include "engine/run/update_run.h"
#include "support/message_recorder.h"
#include "support/temp_folder.h"
#include "support/test_window.h"

namespace {

constexpr const char* kHelloMd5 = "5d41402abc4b2a76b9719d911017c592";
constexpr double kStored = 100.0;

File Entry(std::u16string path, std::int64_t size, bool critical = false, bool once = false,
           double timestamp = 50.0) {
  return File(critical, once, std::move(path), kHelloMd5, size, timestamp);
}

std::vector<std::u16string> Paths(const std::vector<File>& list) {
  std::vector<std::u16string> paths;
  for (const File& entry : list) paths.push_back(entry.path);
  return paths;
}

std::string Hex(const std::array<std::uint8_t, 16>& digest) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : digest) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

// A Unix socket: the file exists, but opening it fails (ENXIO) even for root.
void MakeUnopenableFile(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
  ASSERT_EQ(bound, 0);
}

class CheckPhaseTest : public testing::Test {
 protected:
  DownloadSettings Settings() {
    DownloadSettings settings;
    settings.baseAddress = u"http://127.0.0.1/";
    settings.binding = &window;
    settings.texts = &texts;
    settings.clientRoot = folder.path();
    return settings;
  }

  // Runs the phase and waits for the progress it posted to the window.
  std::vector<File> Check(std::vector<File> list, CheckMode mode) {
    CheckFiles(run, list, mode, kStored);
    window.Drain();
    return list;
  }

  TempFolder folder;
  MessageRecorder messages;
  TestWindow window;
  Texts texts{{u"Tahoma", u"Checking files, please wait..."}};
  double storedTimestamp = kStored;
  std::atomic<bool> terminated{false};
  DownloadSettings settings = Settings();
  UpdateRun run{settings, storedTimestamp, terminated};
};

struct DecisionCase {
  const char* name;
  std::optional<std::string> localContent;  // none: no local file
  bool once;
  bool critical;
  CheckMode mode;
  double timestamp;
  bool downloaded;
};

TEST_F(CheckPhaseTest, DecidesEachEntryByExistenceFlagsDigestOrTimestamp) {
  const double nan = std::nan("");
  const DecisionCase cases[] = {
      {"missing once-file", std::nullopt, true, false, CheckMode::Full, 50.0, true},
      {"missing critical file", std::nullopt, false, true, CheckMode::Quick, 50.0, true},
      {"missing file, quick check", std::nullopt, false, false, CheckMode::Quick, 50.0, true},
      {"once-file with other content and newer timestamp", "other", true, false, CheckMode::Full,
       500.0, false},
      {"critical file, same digest, quick check", "hello", false, true, CheckMode::Quick, 500.0,
       false},
      {"critical file, other digest, quick check", "other", false, true, CheckMode::Quick, 50.0,
       true},
      {"full check, same digest", "hello", false, false, CheckMode::Full, 500.0, false},
      {"full check, other digest", "other", false, false, CheckMode::Full, 50.0, true},
      {"quick check, timestamp equal to stored, other content", "other", false, false,
       CheckMode::Quick, kStored, false},
      {"quick check, newer timestamp, identical content", "hello", false, false, CheckMode::Quick,
       100.5, true},
      {"quick check, NaN timestamp", "hello", false, false, CheckMode::Quick, nan, true},
      {"neither quick nor full check", "hello", false, false, CheckMode::CriticalOnly, 50.0, true},
  };
  for (const DecisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder / "dir/file.bin");
    if (c.localContent) folder.Write("dir/file.bin", *c.localContent);

    const std::vector<File> list =
        Check({Entry(u"dir\\file.bin", 7, c.critical, c.once, c.timestamp)}, c.mode);

    EXPECT_EQ(list.size(), c.downloaded ? 2u : 0u);
    EXPECT_EQ(run.bytesToReceive, c.downloaded ? 7 : 0);
  }
  EXPECT_TRUE(messages.Lines().empty());
}

TEST_F(CheckPhaseTest, KeepsCriticalEntriesFirstAndTheOthersInSwapOrder) {
  folder.Write("f", "anything");  // a present once-file: current, removed
  const std::vector<File> list =
      Check({Entry(u"a", 1), Entry(u"b", 2), Entry(u"c", 4), Entry(u"D", 8, true),
             Entry(u"E", 16, true), Entry(u"f", 32, false, true)},
            CheckMode::Full);

  // D changes places with a, then E with b.
  EXPECT_EQ(Paths(list), (std::vector<std::u16string>{u"D", u"E", u"c", u"a", u"b", u""}));
  EXPECT_TRUE(list.back().IsEndMarker());
  EXPECT_EQ(run.bytesToReceive, 1 + 2 + 4 + 8 + 16);
}

TEST_F(CheckPhaseTest, ManifestEntryOfSizeZeroStopsEveryChecker) {
  for (const char* name : {"a", "zero", "b", "c"}) folder.Write(name, "anything");
  const std::vector<File> list = Check({Entry(u"a", 1, false, true), Entry(u"zero", 0, false, true),
                                        Entry(u"b", 2, false, true), Entry(u"c", 4, false, true)},
                                       CheckMode::Full);

  // The once-files behind the zero entry are never examined, so they stay.
  EXPECT_EQ(Paths(list), (std::vector<std::u16string>{u"b", u"c", u""}));
  EXPECT_EQ(run.bytesToReceive, 6);
  EXPECT_EQ(window.controls().Snapshot().totalPosition, 1);
}

TEST_F(CheckPhaseTest, EmptyListStaysEmptyWithoutEndMarker) {
  run.bytesToReceive = 99;
  const std::vector<File> list = Check({}, CheckMode::Quick);

  EXPECT_TRUE(list.empty());
  EXPECT_EQ(run.bytesToReceive, 0);
  EXPECT_EQ(window.controls().Snapshot().totalMax, 0);
}

TEST_F(CheckPhaseTest, ShowsCheckingStatusAndEndsTheTotalBarAtTheEntryCount) {
  folder.Write("b", "hello");
  Check({Entry(u"a", 1), Entry(u"b", 2), Entry(u"c", 4, true)}, CheckMode::Full);

  const RecordingControls::State state = window.controls().Snapshot();
  EXPECT_EQ(state.totalMax, 3);
  EXPECT_EQ(state.totalPosition, 3);
  EXPECT_EQ(state.statusTag, 1);
  EXPECT_EQ(state.statusCaption, "");
  EXPECT_EQ(window.controls().StatusSequence(),
            std::vector<std::string>{"Checking files, please wait..."});
}

TEST_F(CheckPhaseTest, TerminatedWorkerLeavesTheListUntouched) {
  terminated = true;
  const std::vector<File> list = Check({Entry(u"a", 1), Entry(u"B", 2, true)}, CheckMode::Full);

  EXPECT_EQ(Paths(list), (std::vector<std::u16string>{u"a", u"B"}));
  EXPECT_TRUE(window.controls().Log().empty());
}

TEST_F(CheckPhaseTest, FileThatCannotBeOpenedIsReportedAndDownloaded) {
  MakeUnopenableFile(folder / "socket");
  const std::vector<File> list = Check({Entry(u"socket", 5)}, CheckMode::Full);

  EXPECT_EQ(Paths(list), (std::vector<std::u16string>{u"socket", u""}));
  EXPECT_EQ(messages.Lines(),
            std::vector<std::string>{std::to_string(ENXIO) + ": " + (folder / "socket").string() +
                                     "\nNo such device or address"});
  EXPECT_EQ(messages.Messages().at(0).icon, platform::MessageIcon::None);
}

TEST_F(CheckPhaseTest, NothingOutsideTheRootIsReadAndNothingCanHoldTheCheckUp) {
  TempFolder outside;
  outside.Write("hello.txt", "hello");
  folder.Write("real.txt", "hello");
  std::filesystem::create_symlink(outside / "hello.txt", folder / "out.txt");
  std::filesystem::create_symlink("real.txt", folder / "in.txt");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);  // no writer: a read open would wait
  std::filesystem::create_symlink("pipe", folder / "to-pipe");

  const std::vector<File> list =
      Check({Entry(u"out.txt", 1), Entry(u"in.txt", 2), Entry(u"pipe", 3), Entry(u"to-pipe", 4)},
            CheckMode::Full);

  // The link out of the root counts as missing, however the file it names
  // looks; the link that stays inside is followed and found current.
  EXPECT_EQ(Paths(list), (std::vector<std::u16string>{u"out.txt", u"pipe", u"to-pipe", u""}));
  EXPECT_TRUE(messages.Lines().empty());
}

// Enough entries for the checkers to contend for the next index (the
// ThreadSanitizer build runs this too).
TEST_F(CheckPhaseTest, ManyEntriesAreEachCheckedExactlyOnce) {
  std::vector<File> manifest;
  std::vector<std::u16string> expected;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "f" + std::to_string(i);
    if (i % 3 == 1) folder.Write(name, "hello");
    if (i % 3 == 2) folder.Write(name, "other");
    manifest.push_back(Entry(std::u16string(name.begin(), name.end()), 1));
    if (i % 3 != 1) expected.push_back(manifest.back().path);
  }
  expected.push_back(u"");

  const std::vector<File> list = Check(manifest, CheckMode::Full);

  EXPECT_EQ(Paths(list), expected);
  EXPECT_EQ(run.bytesToReceive, 200);
  EXPECT_EQ(window.controls().Snapshot().totalPosition, 300);
}

TEST(ComputeFileMd5Test, DigestsOfEmptyAndMultiBlockFiles) {
  TempFolder folder;
  std::string large(200000, '\0');  // three full 64 KiB blocks and a part
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i % 251);
  std::array<std::uint8_t, 16> digest{};

  ASSERT_TRUE(ComputeFileMd5(folder.Write("empty", ""), digest));
  EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
  ASSERT_TRUE(ComputeFileMd5(folder.Write("large", large), digest));
  EXPECT_EQ(Hex(digest), "415d6e662118c229c6ad3f950c24702a");
}

TEST(ComputeFileMd5Test, ReadErrorEndsTheDigestLikeTheEndOfTheFile) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "folder");  // opens, but every read fails
  MessageRecorder messages;
  std::array<std::uint8_t, 16> digest{};

  ASSERT_TRUE(ComputeFileMd5(folder / "folder", digest));
  EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_TRUE(messages.Lines().empty());
}

TEST(ComputeFileMd5Test, MissingFileIsReportedWithTheErrorCode) {
  TempFolder folder;
  MessageRecorder messages;
  std::array<std::uint8_t, 16> digest{};

  EXPECT_FALSE(ComputeFileMd5(folder / "missing", digest));
  EXPECT_EQ(messages.Lines(), std::vector<std::string>{std::to_string(ENOENT) + ": " +
                                                       (folder / "missing").string()});
}

}  // namespace
