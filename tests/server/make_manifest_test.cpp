// The operator's program make-manifest, its output read back by the
// launcher's own manifest parser.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/file_md5.h"
#include "engine/manifest.h"
#include "platform/code_page.h"
#include "server/bzip2_bytes.h"
#include "support/message_recorder.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kNonAscii = "maps/sub dir/\xC3\xBCn\xC3\xAF.txt";

void SetModified(const fs::path& file, std::int64_t seconds, long nanoseconds = 0) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

ino_t Inode(const fs::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

class MakeManifestTest : public ::testing::Test {
 protected:
  fs::path Client(const std::string& relative) const { return folder_ / ("client/" + relative); }
  fs::path Output(const std::string& relative) const { return folder_ / ("out/" + relative); }

  fs::path WriteClientFile(const std::string& relative, const std::string& content,
                           std::int64_t modified = 1'700'000'000) const {
    const fs::path file = folder_.Write("client/" + relative, content);
    SetModified(file, modified);
    return file;
  }

  ProgramResult Run(std::vector<std::string> options = {}) const {
    std::vector<std::string> argv = {BuiltProgram("make-manifest")};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(Client("").string());
    argv.push_back(Output("").string());
    return RunProgram(argv);
  }

  // files.xml as the launcher reads it.
  void ReadManifest() {
    MessageRecorder messages;
    ASSERT_TRUE(ParseManifest(ReadFileBytes(Output("files.xml")), manifest_, self_));
    ASSERT_TRUE(messages.Messages().empty());
  }

  const File& Entry(const std::string& manifestPath) const {
    static const File none;
    const auto found = manifest_.find(File(false, false, platform::Utf8ToUtf16(manifestPath),
                                           "00000000000000000000000000000000", 1, 0.0));
    return found == manifest_.end() ? none : *found;
  }

  // The entry names the file's digest and the size of its .bz2 form, which
  // unpacks to the file's content.
  void ExpectDescribes(const File& entry, const std::string& relative) const {
    SCOPED_TRACE(relative);
    std::array<std::uint8_t, 16> digest{};
    ASSERT_TRUE(ComputeFileMd5(Client(relative), digest));
    EXPECT_EQ(entry.hash, digest);
    const std::string compressed = ReadFileBytes(Output(relative + ".bz2"));
    EXPECT_EQ(entry.size, static_cast<std::int64_t>(compressed.size()));
    const std::string content = ReadFileBytes(Client(relative));
    EXPECT_EQ(Bz2Decompress(compressed, content.size() + 1), content);
  }

  TempFolder folder_;
  ManifestSet manifest_;
  File self_;
};

TEST_F(MakeManifestTest, ManifestNamesEveryFileWithDigestBz2SizeAndModificationTime) {
  WriteClientFile("top.txt", "top");
  WriteClientFile("data/a.dat", std::string(100000, 'a'));
  SetModified(Client("data/a.dat"), 1'700'000'000, 250'000'000);
  WriteClientFile(kNonAscii, "\xC3\xBC");

  const ProgramResult result = Run();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "3 files, 3 recompressed, 0 removed, " +
                            std::to_string(fs::file_size(Output("top.txt.bz2")) +
                                           fs::file_size(Output("data/a.dat.bz2")) +
                                           fs::file_size(Output(std::string(kNonAscii) + ".bz2"))) +
                            " bytes\n");
  ReadManifest();
  EXPECT_TRUE(self_.path.empty());
  ASSERT_EQ(manifest_.size(), 3u);
  ExpectDescribes(Entry("top.txt"), "top.txt");
  ExpectDescribes(Entry("data\\a.dat"), "data/a.dat");
  ExpectDescribes(Entry("maps\\sub dir\\\xC3\xBCn\xC3\xAF.txt"), kNonAscii);
  EXPECT_EQ(Entry("data\\a.dat").timestamp, 1'700'000'000.25);
  EXPECT_EQ(Entry("top.txt").timestamp, 1'700'000'000.0);
  for (const File& entry : manifest_) EXPECT_FALSE(entry.critical || entry.once);
}

TEST_F(MakeManifestTest, ListedPathsBecomeCriticalOrOnceAndTheLauncherTheSelfEntry) {
  WriteClientFile("Launcher.exe", "launcher program");
  WriteClientFile("data/a.dat", "a");
  WriteClientFile("data/b.dat", "b");
  WriteClientFile("plain.txt", "plain");
  const fs::path critical = folder_.Write("critical.txt", "data/a.dat\r\n\r\n");
  const fs::path once = folder_.Write("once.txt", "data\\b.dat\n");

  const ProgramResult result = Run({"--launcher", Client("Launcher.exe").string(), "--critical",
                                    critical.string(), "--once", once.string(), "--jobs", "2"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ReadManifest();
  EXPECT_EQ(self_.path, u"Launcher.exe");
  ExpectDescribes(self_, "Launcher.exe");
  ASSERT_EQ(manifest_.size(), 3u);  // the launcher is no ordinary entry
  EXPECT_TRUE(Entry("data\\a.dat").critical);
  EXPECT_FALSE(Entry("data\\a.dat").once);
  EXPECT_TRUE(Entry("data\\b.dat").once);
  EXPECT_FALSE(Entry("data\\b.dat").critical);
  EXPECT_FALSE(Entry("plain.txt").critical || Entry("plain.txt").once);
}

TEST_F(MakeManifestTest, SecondRunRecompressesOnlyTheChangedFileAndRemovesTheDeletedOnes) {
  WriteClientFile("keep.txt", "kept");
  WriteClientFile("change.txt", "old");
  WriteClientFile("gone/deleted.txt", "deleted");
  ASSERT_EQ(Run().exitCode, 0);
  const ino_t keptInode = Inode(Output("keep.txt.bz2"));

  WriteClientFile("change.txt", "new content", 1'700'000'100);
  fs::remove_all(Client("gone"));
  const ProgramResult result = Run();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("2 files, 1 recompressed, 1 removed,")) << result.out;
  EXPECT_EQ(Inode(Output("keep.txt.bz2")), keptInode);
  EXPECT_FALSE(fs::exists(Output("gone")));
  ReadManifest();
  ASSERT_EQ(manifest_.size(), 2u);
  ExpectDescribes(Entry("change.txt"), "change.txt");
  ExpectDescribes(Entry("keep.txt"), "keep.txt");
  EXPECT_EQ(Entry("change.txt").timestamp, 1'700'000'100.0);
}

// A launcher after a quick check fetches only entries newer than the newest it
// has downloaded, so changed content must never carry an older timestamp.
TEST_F(MakeManifestTest, ChangedFileWithAnOlderModificationTimeGetsATimestampAboveAllPublished) {
  WriteClientFile("a.dat", "first", 1'700'000'000);
  WriteClientFile("b.dat", "b", 1'700'000'100);
  ASSERT_EQ(Run().exitCode, 0);

  WriteClientFile("a.dat", "restored from a backup", 1'600'000'000);
  ASSERT_EQ(Run().exitCode, 0);
  ReadManifest();
  EXPECT_GT(Entry("a.dat").timestamp, 1'700'000'100.0);
  EXPECT_EQ(Entry("b.dat").timestamp, 1'700'000'100.0);
}

TEST_F(MakeManifestTest, LinkedFilesAreListedWhileDanglingLinksAndBackslashNamesAreReported) {
  WriteClientFile("real.txt", "real");
  fs::create_symlink("real.txt", Client("linked.txt"));
  fs::create_symlink("nowhere", Client("dangling.txt"));
  WriteClientFile("back\\slash.txt", "ambiguous");

  const ProgramResult result = Run();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("dangling.txt"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("back\\slash.txt"), std::string::npos) << result.err;
  ReadManifest();
  ASSERT_EQ(manifest_.size(), 2u);
  ExpectDescribes(Entry("linked.txt"), "linked.txt");
  ExpectDescribes(Entry("real.txt"), "real.txt");
}

TEST_F(MakeManifestTest, OutputFolderInsideTheClientFolderIsRefused) {
  WriteClientFile("a.dat", "a");
  const ProgramResult result = RunProgram(
      {BuiltProgram("make-manifest"), Client("").string(), Client("published").string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_FALSE(fs::exists(Client("published/files.xml")));
}

}  // namespace
