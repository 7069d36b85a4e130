// The operator's program make-manifest, its output read back by the
// launcher's own manifest parser.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

// The frame header's fields (ZSTD_getFrameHeader) are among libzstd's
// advanced declarations; the test is built against the libzstd it runs with.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/manifest/manifest.h"
#include "engine/manifest/manifest_codec.h"
#include "engine/run/file_md5.h"
#include "engine/signing/minisign_files.h"
#include "engine/signing/release_comment.h"
#include "engine/zstd/zstd_format.h"
#include "platform/code_page.h"
#include "platform/hex.h"
#include "platform/md5.h"
#include "platform/sha256.h"
#include "server/bzip2_bytes.h"
#include "server/zstd_bytes.h"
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

// Bytes that do not compress, the same for the same seed.
std::string RandomBytes(std::uint32_t seed, std::size_t size) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::string Md5Hex(const std::string& content) {
  platform::Md5 md5;
  platform::Md5Digest digest{};
  EXPECT_TRUE(md5.Start() && md5.Add(content.data(), content.size()) && md5.Finish(digest));
  return platform::HexText(digest);
}

// The files of a folder (not below it) whose names end in suffix.
std::set<std::string> FilesEndingIn(const fs::path& folder, const std::string& suffix) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(suffix)) names.insert(name);
  }
  return names;
}

// Whether any file below folder holds exactly this content.
bool AnyFileHolds(const fs::path& folder, const std::string& content) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.file_size() == content.size() &&
        ReadFileBytes(entry.path()) == content) {
      return true;
    }
  }
  return false;
}

ino_t Inode(const fs::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

class MakeManifestTest : public ::testing::Test {
 protected:
  // The default cache lies in the user's state folder: this test's own.
  MakeManifestTest() { ::setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1); }
  ~MakeManifestTest() override { ::unsetenv("XDG_STATE_HOME"); }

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
    EXPECT_EQ(entry.sha256, Sha256Of(content));
  }

  // An attribute of a manifest path's element in files.xml as written.
  std::optional<std::string> Attribute(const std::string& manifestPath,
                                       const std::string& name) const {
    const std::string manifest = ReadFileBytes(Output("files.xml"));
    const std::size_t element = manifest.find(" path=\"" + manifestPath + "\"");
    if (element == std::string::npos) return std::nullopt;
    const std::string line = manifest.substr(element, manifest.find('\n', element) - element);
    const std::size_t start = line.find(" " + name + "=\"");
    if (start == std::string::npos) return std::nullopt;
    const std::size_t value = start + name.size() + 3;
    return line.substr(value, line.find('"', value) - value);
  }

  // The entry's zsize names the size of the path's .zst: one frame that
  // names the content's size, carries a checksum, needs a window of at most
  // 2^kZstdStreamWindowLog and decodes to the content.
  void ExpectZstdDescribes(const std::string& manifestPath, const std::string& relative) const {
    SCOPED_TRACE(relative);
    const std::string stream = ReadFileBytes(Output(relative + ".zst"));
    EXPECT_EQ(Attribute(manifestPath, "zsize"), std::to_string(stream.size()));
    const std::string content = ReadFileBytes(Client(relative));
    ZSTD_frameHeader header{};
    ASSERT_EQ(ZSTD_getFrameHeader(&header, stream.data(), stream.size()), 0u);
    EXPECT_EQ(header.frameContentSize, content.size());
    EXPECT_LE(header.windowSize, std::uint64_t{1} << kZstdStreamWindowLog);
    EXPECT_TRUE(header.checksumFlag);
    EXPECT_EQ(ZstdDecompress(stream, kZstdStreamWindowLog), content);
  }

  // The patches files.xml lists for a path, each "<old-md5>:<size>".
  std::vector<std::string> Patches(const std::string& manifestPath) const {
    std::istringstream list(Attribute(manifestPath, "patches").value_or(""));
    std::vector<std::string> patches;
    for (std::string patch; list >> patch;) patches.push_back(patch);
    return patches;
  }

  // Every file of the site, relative to the output folder, "/" between folders.
  std::set<std::string> SiteFiles() const {
    std::set<std::string> site;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Output(""))) {
      if (entry.is_regular_file()) {
        site.insert(fs::relative(entry.path(), Output("")).generic_string());
      }
    }
    return site;
  }

  // Where a static site keeps a stream of the content with this SHA-256.
  static std::string ObjectName(const std::string& sha256Hex, const std::string& suffix) {
    return "objects/" + sha256Hex.substr(0, 2) + "/" + sha256Hex + suffix;
  }
  fs::path Object(const std::string& sha256Hex, const std::string& suffix) const {
    return Output(ObjectName(sha256Hex, suffix));
  }

  // In a static site, found from the entry's attributes alone: the objects
  // named by its sha256, the content's digest, are as long as its size and
  // zsize say and unpack to the content.
  void ExpectObjectsDescribe(const std::string& manifestPath, const std::string& relative) const {
    SCOPED_TRACE(relative);
    const std::string content = ReadFileBytes(Client(relative));
    const std::string sha256 = Attribute(manifestPath, "sha256").value_or("");
    EXPECT_EQ(sha256, Sha256Hex(content));
    const std::string bz2 = ReadFileBytes(Object(sha256, ".bz2"));
    EXPECT_EQ(Attribute(manifestPath, "size"), std::to_string(bz2.size()));
    EXPECT_EQ(Bz2Decompress(bz2, content.size() + 1), content);
    const std::string zst = ReadFileBytes(Object(sha256, ".zst"));
    EXPECT_EQ(Attribute(manifestPath, "zsize"), std::to_string(zst.size()));
    EXPECT_EQ(ZstdDecompress(zst, kZstdStreamWindowLog), content);
  }

  static std::string Sha256Hex(const std::string& content) {
    return platform::HexText(Sha256Of(content));
  }

  static platform::Sha256Digest Sha256Of(const std::string& content) {
    platform::Sha256 sha256;
    platform::Sha256Digest digest{};
    EXPECT_TRUE(sha256.Start() && sha256.Add(content.data(), content.size()) &&
                sha256.Finish(digest));
    return digest;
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

  const ProgramResult result =
      Run({"--launcher", Client("Launcher.exe").string(), "--allow-unconfigured", "--critical",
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

struct RefusedTree {
  const char* name;
  std::vector<std::string> files;  // besides data/ok.dat
  std::string error;
};

void PrintTo(const RefusedTree& c, std::ostream* out) {
  *out << c.name;
}

class RefusedClientTree : public MakeManifestTest,
                          public testing::WithParamInterface<RefusedTree> {};

// Every launcher would refuse the manifest, so nothing is published and the
// operator is told which file to rename.
TEST_P(RefusedClientTree, FileWhosePathLaunchersRefuseStopsThePublishing) {
  WriteClientFile("data/ok.dat", "ok");
  for (const std::string& file : GetParam().files) WriteClientFile(file, "content");

  const ProgramResult result = Run();

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "error: " + GetParam().error + "\n");
  EXPECT_FALSE(fs::exists(Output("files.xml")));
}

INSTANTIATE_TEST_SUITE_P(
    Trees, RefusedClientTree,
    testing::Values(
        RefusedTree{"DeviceName",
                    {"maps/com1.log"},
                    "cannot publish maps/com1.log: launchers refuse its path (a device name on "
                    "Windows)"},
        RefusedTree{"DeviceFolder",
                    {"Aux/a.dat"},
                    "cannot publish Aux/a.dat: launchers refuse its path (a device name on "
                    "Windows)"},
        RefusedTree{"Colon",
                    {"notes.txt:v2"},
                    "cannot publish notes.txt:v2: launchers refuse its path (a colon in a name)"},
        RefusedTree{"TrailingDot",
                    {"readme."},
                    "cannot publish readme.: launchers refuse its path (a name ending in a dot or "
                    "a space)"},
        RefusedTree{"LetterCase",
                    {"Maps/a.pak", "maps/b.pak"},
                    "cannot publish both Maps/a.pak and maps/b.pak: launchers refuse their paths "
                    "(one name in two letter cases)"}),
    [](const testing::TestParamInfo<RefusedTree>& info) { return info.param.name; });

TEST_F(MakeManifestTest, LauncherWhoseNameLaunchersRefuseStopsThePublishing) {
  WriteClientFile("data/ok.dat", "ok");
  const fs::path launcher = folder_.Write("aux.exe", "launcher program");

  const ProgramResult result = Run({"--launcher", launcher.string(), "--allow-unconfigured"});

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "error: cannot publish " + launcher.string() +
                            ": launchers refuse its path (a device name on Windows)\n");
  EXPECT_FALSE(fs::exists(Output("files.xml")));
}

TEST_F(MakeManifestTest, EveryFileGetsOneZstFrameOfItsContentWithinTheStreamWindow) {
  struct Case {
    std::string relative;
    std::string content;
  };
  const std::vector<Case> cases = {{"empty.txt", ""},
                                   {"top.txt", "top"},
                                   {"data/a.dat", RandomBytes(1, 100000)},
                                   // The frame must not ask for a window the size of its content.
                                   {"data/beyond.dat", std::string(9 * kMiB + 1, 'b')},
                                   {"Launcher.exe", "launcher program"}};
  for (const Case& c : cases) WriteClientFile(c.relative, c.content);

  const ProgramResult result =
      Run({"--launcher", Client("Launcher.exe").string(), "--allow-unconfigured"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const Case& c : cases) ExpectZstdDescribes(ManifestPath(c.relative), c.relative);
  // Launchers that know nothing of zstd read the same manifest and .bz2 files.
  ReadManifest();
  ExpectDescribes(self_, "Launcher.exe");
  ExpectDescribes(Entry("data\\beyond.dat"), "data/beyond.dat");
  ExpectDescribes(Entry("empty.txt"), "empty.txt");
}

// Version v of a large file: the one before it with a region of its own
// replaced, so that a patch between two versions is small.
std::vector<std::string> LargeFileVersions(int count) {
  std::vector<std::string> versions = {RandomBytes(10, kMiB + kMiB / 8)};
  for (int v = 1; v < count; ++v) {
    std::string next = versions.back();
    next.replace(static_cast<std::size_t>(v) * 200'000, 60'000, RandomBytes(10 + v, 60'000));
    versions.push_back(next);
  }
  return versions;
}

class PatchedPublishing : public MakeManifestTest {
 protected:
  static constexpr const char* kLarge = "data/big.dat";
  static constexpr const char* kLargePath = "data\\big.dat";

  void Publish(const std::string& content, std::int64_t modified,
               std::vector<std::string> options = {}) {
    WriteClientFile(kLarge, content, modified);
    const ProgramResult result = Run(std::move(options));
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }

  // files.xml lists exactly the patches from these older contents, newest
  // first; each lies in the site with the listed size and turns its old
  // content into the current one; no other patch of the file is left.
  void ExpectPatchesFrom(const std::vector<std::string>& olderContents) const {
    const std::string current = ReadFileBytes(Client(kLarge));
    const std::vector<std::string> listed = Patches(kLargePath);
    ASSERT_EQ(listed.size(), olderContents.size());
    std::set<std::string> expectedFiles;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      SCOPED_TRACE("patch " + listed[i]);
      const std::string oldMd5 = Md5Hex(olderContents[i]);
      ASSERT_EQ(listed[i].substr(0, 33), oldMd5 + ":");
      const std::string name = "big.dat." + oldMd5 + ".zpatch";
      expectedFiles.insert(name);
      const std::string patch = ReadFileBytes(Output("data/" + name));
      EXPECT_EQ(listed[i].substr(33), std::to_string(patch.size()));
      EXPECT_EQ(ZstdDecompress(patch, kZstdPatchWindowLogMax, olderContents[i]), current);
    }
    EXPECT_EQ(FilesEndingIn(Output("data"), ".zpatch"), expectedFiles);
  }
};

TEST_F(PatchedPublishing, LargeFileGetsDirectPatchesFromExactlyTheVersionsKept) {
  const std::vector<std::string> v = LargeFileVersions(4);
  Publish(v[0], 1'700'000'000);
  ExpectPatchesFrom({});
  Publish(v[1], 1'700'000'100);
  ExpectPatchesFrom({v[0]});
  Publish(v[2], 1'700'000'200);
  ExpectPatchesFrom({v[1], v[0]});
  // Three versions kept by default, the current one included.
  Publish(v[3], 1'700'000'300);
  ExpectPatchesFrom({v[2], v[1]});
  ExpectZstdDescribes(kLargePath, kLarge);
  EXPECT_FALSE(AnyFileHolds(folder_ / "state", v[0]));
  ReadManifest();
  ExpectDescribes(Entry(kLargePath), kLarge);

  // Unchanged, the file keeps the patches it has.
  const ino_t patchInode = Inode(Output("data/big.dat." + Md5Hex(v[2]) + ".zpatch"));
  const ProgramResult again = Run();
  EXPECT_TRUE(again.out.starts_with("1 files, 0 recompressed,")) << again.out;
  EXPECT_EQ(Inode(Output("data/big.dat." + Md5Hex(v[2]) + ".zpatch")), patchInode);
  ExpectPatchesFrom({v[2], v[1]});

  // Fewer versions kept: the patches of the others go, still without recompressing.
  const ProgramResult fewer = Run({"--versions", "2"});
  EXPECT_TRUE(fewer.out.starts_with("1 files, 0 recompressed,")) << fewer.out;
  ExpectPatchesFrom({v[2]});
  EXPECT_FALSE(AnyFileHolds(folder_ / "state", v[1]));
  ASSERT_EQ(Run({"--versions", "1"}).exitCode, 0);
  ExpectPatchesFrom({});
  EXPECT_FALSE(AnyFileHolds(folder_ / "state", v[3]));
}

// Going back to an earlier content patches from the others only.
TEST_F(PatchedPublishing, ContentPublishedAgainIsNoOlderVersionOfItself) {
  const std::vector<std::string> v = LargeFileVersions(2);
  Publish(v[0], 1'700'000'000);
  Publish(v[1], 1'700'000'100);
  Publish(v[0], 1'700'000'200);
  ExpectPatchesFrom({v[1]});
}

struct PatchRule {
  const char* name;
  std::string before;
  std::string after;
  bool patched;
};

void PrintTo(const PatchRule& c, std::ostream* out) {
  *out << c.name;
}

class PatchRules : public PatchedPublishing, public testing::WithParamInterface<PatchRule> {};

// A patch is published for content of at least 1 MiB when it is smaller than
// 60% of the file's .zst.
TEST_P(PatchRules, PatchIsPublishedOnlyWhenTheNewContentIsLargeAndThePatchSmall) {
  Publish(GetParam().before, 1'700'000'000);
  Publish(GetParam().after, 1'700'000'100);
  if (GetParam().patched) {
    ExpectPatchesFrom({GetParam().before});
  } else {
    ExpectPatchesFrom({});
    EXPECT_EQ(Attribute(kLargePath, "patches"), std::nullopt);
  }
  ExpectZstdDescribes(kLargePath, kLarge);
}

// `share` of the content replaced by new bytes: the patch is about that share
// of the .zst (random bytes do not compress).
std::string Replaced(const std::string& content, double share) {
  const auto replaced = static_cast<std::size_t>(static_cast<double>(content.size()) * share);
  return RandomBytes(99, replaced) + content.substr(replaced);
}

const std::string kRandomMiB = RandomBytes(20, kMiB);

INSTANTIATE_TEST_SUITE_P(
    Contents, PatchRules,
    testing::Values(PatchRule{"HalfReplaced", kRandomMiB, Replaced(kRandomMiB, 0.5), true},
                    PatchRule{"TwoThirdsReplaced", kRandomMiB, Replaced(kRandomMiB, 0.67), false},
                    PatchRule{"OneMiB", kRandomMiB, Replaced(kRandomMiB, 0.01), true},
                    PatchRule{"OneByteBelowOneMiB", kRandomMiB,
                              Replaced(kRandomMiB, 0.01).substr(0, kMiB - 1), false}),
    [](const testing::TestParamInfo<PatchRule>& info) { return info.param.name; });

TEST_F(PatchedPublishing, RemovedPathLosesItsZstAndPatches) {
  WriteClientFile("keep.txt", "kept");
  const std::vector<std::string> v = LargeFileVersions(2);
  Publish(v[0], 1'700'000'000);
  Publish(v[1], 1'700'000'100);
  ExpectPatchesFrom({v[0]});

  fs::remove(Client(kLarge));
  const ProgramResult result = Run();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("1 files, 0 recompressed, 1 removed,")) << result.out;
  EXPECT_FALSE(fs::exists(Output("data")));
  EXPECT_TRUE(fs::exists(Output("keep.txt.zst")));
}

TEST_F(PatchedPublishing, NoZstdPublishesBz2FilesOnlyAndTakesAwayWhatZstdLeft) {
  WriteClientFile("keep.txt", "kept");
  const std::vector<std::string> v = LargeFileVersions(2);
  Publish(v[0], 1'700'000'000);
  Publish(v[1], 1'700'000'100);
  ExpectPatchesFrom({v[0]});

  const ProgramResult result = Run({"--no-zstd"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("2 files, 0 recompressed, 0 removed,")) << result.out;
  EXPECT_EQ(SiteFiles(), (std::set<std::string>{"files.xml", "keep.txt.bz2", "data/big.dat.bz2"}));
  const std::string manifest = ReadFileBytes(Output("files.xml"));
  EXPECT_EQ(manifest.find("zsize"), std::string::npos) << manifest;
  EXPECT_EQ(manifest.find("patches"), std::string::npos) << manifest;
  EXPECT_FALSE(AnyFileHolds(folder_ / "state", v[1]));
  ReadManifest();
  ExpectDescribes(Entry(kLargePath), kLarge);
  ExpectDescribes(Entry("keep.txt"), "keep.txt");

  // zstd again: the .zst files come back.
  const ProgramResult zstdAgain = Run();
  EXPECT_TRUE(zstdAgain.out.starts_with("2 files, 2 recompressed,")) << zstdAgain.out;
  ExpectZstdDescribes("keep.txt", "keep.txt");
}

TEST_F(MakeManifestTest, StaticSiteNamesEveryStreamByItsContent) {
  const std::vector<std::string> relatives = {"top.txt", "empty.txt", "data/a.dat",
                                              "data/same.dat"};
  WriteClientFile("top.txt", "top");
  WriteClientFile("empty.txt", "");
  WriteClientFile("data/a.dat", RandomBytes(1, 100000));
  WriteClientFile("data/same.dat", RandomBytes(1, 100000));
  WriteClientFile("Launcher.exe", "launcher program");

  const ProgramResult result =
      Run({"--static", "--launcher", Client("Launcher.exe").string(), "--allow-unconfigured"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(ReadFileBytes(Output("files.xml")).find("\n<files objects=\"objects/\">\n"),
            std::string::npos);
  for (const std::string& relative : relatives)
    ExpectObjectsDescribe(ManifestPath(relative), relative);
  ExpectObjectsDescribe("Launcher.exe", "Launcher.exe");
  // Launchers of today read the same manifest, and update themselves from
  // the launcher's .bz2 under its own name: the bytes of its object.
  ReadManifest();
  ExpectDescribes(self_, "Launcher.exe");
  const std::string launcherSha256 = Sha256Hex("launcher program");
  EXPECT_EQ(ReadFileBytes(Output("Launcher.exe.bz2")),
            ReadFileBytes(Object(launcherSha256, ".bz2")));
  // One pair of objects per content, whichever paths hold it; nothing else.
  std::set<std::string> expected = {"files.xml", "Launcher.exe.bz2"};
  for (const std::string& content : {std::string("top"), std::string(), RandomBytes(1, 100000),
                                     std::string("launcher program")}) {
    expected.insert(ObjectName(Sha256Hex(content), ".bz2"));
    expected.insert(ObjectName(Sha256Hex(content), ".zst"));
  }
  EXPECT_EQ(SiteFiles(), expected);

  // A new launcher: its copy under its name follows.
  WriteClientFile("Launcher.exe", "launcher program, next version", 1'700'000'100);
  ASSERT_EQ(Run({"--static", "--launcher", Client("Launcher.exe").string(), "--allow-unconfigured"})
                .exitCode,
            0);
  EXPECT_EQ(ReadFileBytes(Output("Launcher.exe.bz2")),
            ReadFileBytes(Object(Sha256Hex("launcher program, next version"), ".bz2")));
}

// A cache in front of the site may hold any object it served, so the bytes
// under an object's name never change, even when make-manifest would make
// others (an earlier version, other settings) or the content comes back.
TEST_F(MakeManifestTest, ObjectThatExistsIsNeverWrittenAgain) {
  std::string content;
  for (int line = 0; line < 5000; ++line) content += "line " + std::to_string(line * line) + "\n";
  const std::string sha256 = Sha256Hex(content);
  // A frame without the checksum make-manifest writes: other bytes, for sure.
  const std::string earlierZst = ZstdCompress(content);
  folder_.Write("out/" + ObjectName(sha256, ".zst"), earlierZst);
  const ino_t zstInode = Inode(Object(sha256, ".zst"));
  WriteClientFile("a.txt", content);

  ASSERT_EQ(Run({"--static"}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(Object(sha256, ".zst")), earlierZst);
  EXPECT_EQ(Inode(Object(sha256, ".zst")), zstInode);
  EXPECT_EQ(Attribute("a.txt", "zsize"), std::to_string(earlierZst.size()));
  ExpectObjectsDescribe("a.txt", "a.txt");

  // Changed, then back to the content published before.
  const ino_t bz2Inode = Inode(Object(sha256, ".bz2"));
  WriteClientFile("a.txt", "other", 1'700'000'100);
  ASSERT_EQ(Run({"--static"}).exitCode, 0);
  WriteClientFile("a.txt", content, 1'700'000'200);
  ASSERT_EQ(Run({"--static"}).exitCode, 0);
  EXPECT_EQ(Inode(Object(sha256, ".bz2")), bz2Inode);
  EXPECT_EQ(Inode(Object(sha256, ".zst")), zstInode);
  ExpectObjectsDescribe("a.txt", "a.txt");
}

struct KeptReleases {
  const char* name;
  std::vector<std::string> options;
  int kept;
};

void PrintTo(const KeptReleases& c, std::ostream* out) {
  *out << c.name;
}

class ReleasesKept : public MakeManifestTest, public testing::WithParamInterface<KeptReleases> {};

// A launcher that fetched one of the last files.xml a moment ago still finds
// the objects it names; older objects go, and the folders they leave empty.
TEST_P(ReleasesKept, ObjectsStayWhileOneOfTheLastReleasesNamesThem) {
  std::vector<std::string> options = GetParam().options;
  options.emplace_back("--static");
  std::vector<std::string> sha256s;
  for (int release = 0; release < 5; ++release) {
    SCOPED_TRACE("release " + std::to_string(release));
    const std::string content = "content of release " + std::to_string(release);
    WriteClientFile("a.txt", content, 1'700'000'000 + release);
    // What an interrupted run may leave.
    const std::string leftover = ObjectName(Sha256Hex("interrupted"), ".bz2.tmp3");
    folder_.Write("out/" + leftover, "half");
    ASSERT_EQ(Run(options).exitCode, 0);
    sha256s.push_back(Sha256Hex(content));

    std::set<std::string> expected = {"files.xml"};
    for (int older = std::max(0, release - GetParam().kept + 1); older <= release; ++older) {
      expected.insert(ObjectName(sha256s[older], ".bz2"));
      expected.insert(ObjectName(sha256s[older], ".zst"));
    }
    // The first static run has no earlier releases to weigh, so it removes nothing.
    if (release == 0) expected.insert(leftover);
    EXPECT_EQ(SiteFiles(), expected);
    for (const fs::directory_entry& folder : fs::directory_iterator(Output("objects"))) {
      EXPECT_FALSE(fs::is_empty(folder.path())) << folder.path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ReleasesKept,
                         testing::Values(KeptReleases{"One", {"--keep-releases", "1"}, 1},
                                         KeptReleases{"Two", {"--keep-releases", "2"}, 2},
                                         KeptReleases{"ThreeByDefault", {}, 3}),
                         [](const testing::TestParamInfo<KeptReleases>& info) {
                           return info.param.name;
                         });

// Without its record of the earlier releases make-manifest cannot tell which
// objects a launcher may still need: it removes none in that run.
TEST_F(MakeManifestTest, ObjectsOfReleasesNoLongerRecordedStayOneRunMore) {
  const std::vector<std::string> options = {"--static", "--keep-releases", "1"};
  WriteClientFile("a.txt", "first");
  ASSERT_EQ(Run(options).exitCode, 0);
  fs::remove_all(folder_ / "state");
  WriteClientFile("a.txt", "second", 1'700'000'100);
  ASSERT_EQ(Run(options).exitCode, 0);
  EXPECT_TRUE(fs::exists(Object(Sha256Hex("first"), ".bz2")));

  WriteClientFile("a.txt", "third", 1'700'000'200);
  ASSERT_EQ(Run(options).exitCode, 0);
  EXPECT_EQ(SiteFiles(), (std::set<std::string>{"files.xml", ObjectName(Sha256Hex("third"), ".bz2"),
                                                ObjectName(Sha256Hex("third"), ".zst")}));
}

TEST_F(PatchedPublishing, StaticSitePublishesPatchesAsObjectsOfTheNewContent) {
  const std::vector<std::string> v = LargeFileVersions(3);
  Publish(v[0], 1'700'000'000, {"--static"});
  Publish(v[1], 1'700'000'100, {"--static"});
  Publish(v[2], 1'700'000'200, {"--static"});
  ExpectObjectsDescribe(kLargePath, kLarge);
  const std::vector<std::string> listed = Patches(kLargePath);
  const std::vector<std::string> older = {v[1], v[0]};  // newest first
  ASSERT_EQ(listed.size(), older.size());
  for (std::size_t i = 0; i < older.size(); ++i) {
    const std::string oldMd5 = Md5Hex(older[i]);
    const std::string patch = ReadFileBytes(Object(Sha256Hex(v[2]), "." + oldMd5 + ".zpatch"));
    EXPECT_EQ(listed[i], oldMd5 + ":" + std::to_string(patch.size()));
    EXPECT_EQ(ZstdDecompress(patch, kZstdPatchWindowLogMax, older[i]), v[2]);
  }
  EXPECT_FALSE(fs::exists(Output("data")));
}

// Either way, the files of the earlier layout go once no launcher can need
// them: the path-named ones at once (but the launcher's .bz2), the objects
// when no release kept names them any more.
TEST_F(PatchedPublishing, SiteSwitchesBetweenPathNamedAndStatic) {
  WriteClientFile("Launcher.exe", "launcher program");
  const std::vector<std::string> pathNamed = {"--launcher", Client("Launcher.exe").string(),
                                              "--allow-unconfigured", "--keep-releases", "2"};
  std::vector<std::string> objects = pathNamed;
  objects.emplace_back("--static");
  const std::vector<std::string> v = LargeFileVersions(2);
  Publish(v[0], 1'700'000'000, pathNamed);
  Publish(v[1], 1'700'000'100, pathNamed);
  ExpectPatchesFrom({v[0]});

  Publish(v[1], 1'700'000'100, objects);
  std::set<std::string> outsideObjects;
  for (const std::string& name : SiteFiles()) {
    if (!name.starts_with("objects/")) outsideObjects.insert(name);
  }
  EXPECT_EQ(outsideObjects, (std::set<std::string>{"files.xml", "Launcher.exe.bz2"}));
  ExpectObjectsDescribe(kLargePath, kLarge);
  ExpectObjectsDescribe("Launcher.exe", "Launcher.exe");
  const std::string patch = "." + Md5Hex(v[0]) + ".zpatch";
  EXPECT_EQ(
      Patches(kLargePath),
      std::vector<std::string>{Md5Hex(v[0]) + ":" +
                               std::to_string(fs::file_size(Object(Sha256Hex(v[1]), patch)))});

  Publish(v[1], 1'700'000'100, pathNamed);
  EXPECT_EQ(ReadFileBytes(Output("files.xml")).find("objects="), std::string::npos);
  ExpectPatchesFrom({v[0]});
  ExpectZstdDescribes(kLargePath, kLarge);
  ReadManifest();
  ExpectDescribes(Entry(kLargePath), kLarge);
  ExpectDescribes(self_, "Launcher.exe");
  EXPECT_TRUE(
      fs::exists(Object(Sha256Hex(v[1]), patch)));  // the static release is among the last two

  Publish(v[1], 1'700'000'100, pathNamed);
  EXPECT_FALSE(fs::exists(Output("objects")));
}

TEST_F(MakeManifestTest, OutputFolderInsideTheClientFolderIsRefused) {
  WriteClientFile("a.dat", "a");
  const ProgramResult result = RunProgram(
      {BuiltProgram("make-manifest"), Client("").string(), Client("published").string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_FALSE(fs::exists(Client("published/files.xml")));
}

// Signing and the launcher checks, with keys make-manifest generates and a
// launcher file that tollbrook configures.
class SignedPublishing : public MakeManifestTest {
 protected:
  SignedPublishing() {
    WriteClientFile("data/a.dat", "a");
    launcher_ = WriteClientFile("Launcher.exe", "launcher program");
  }

  // A key pair PREFIX.pub / PREFIX.sec in the test folder; the public line.
  std::string GenerateKey(const std::string& prefix) const {
    const ProgramResult made =
        RunProgram({BuiltProgram("make-manifest"), "--generate-key", (folder_ / prefix).string()});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return made.out.substr(0, made.out.find('\n'));
  }

  void Configure(std::vector<std::string> options) const {
    options.insert(options.begin(), {BuiltProgram("tollbrook"), "set", launcher_.string(),
                                     "--base-address", "https://tarnwick.example/"});
    ASSERT_EQ(RunProgram(options).exitCode, 0);
  }

  ProgramResult Minisign(const std::string& publicKeyFile) const {
    return RunProgram({"minisign", "-V", "-p", (folder_ / publicKeyFile).string(), "-m",
                       Output("files.xml").string()});
  }

  std::string TrustedComment() const {
    const auto signature = ParseMinisignSignature(ReadFileBytes(Output("files.xml.minisig")));
    return signature ? signature->trustedComment : "";
  }

  fs::path launcher_;
};

TEST_F(SignedPublishing, SignedReleaseVerifiesWithMinisignAndItsNumberOnlyGrows) {
  const std::string key = GenerateKey("op");
  EXPECT_EQ(fs::status(folder_ / "op.sec").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(
      ReadFileBytes(folder_ / "op.pub").substr(ReadFileBytes(folder_ / "op.pub").find('\n') + 1),
      key + "\n");
  Configure({"--public-key", key});

  const std::string sign = (folder_ / "op.sec").string();
  const ProgramResult first =
      Run({"--launcher", launcher_.string(), "--sign", sign, "--expires", "30"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(first.out.ends_with("signed release 1\n")) << first.out;
  const ProgramResult verified = Minisign("op.pub");
  EXPECT_EQ(verified.exitCode, 0) << verified.err;
  std::string error;
  const auto comment = ParseReleaseComment(TrustedComment(), error);
  ASSERT_TRUE(comment) << error;
  EXPECT_EQ(comment->release, 1u);
  ASSERT_TRUE(comment->timestamp && comment->expires);
  EXPECT_EQ(*comment->expires - *comment->timestamp, 30 * 86'400);
  ReadManifest();
  ExpectDescribes(self_, "Launcher.exe");
  ExpectDescribes(Entry("data\\a.dat"), "data/a.dat");

  // The next signing counts on, even when the cache is lost: the published
  // signature still says which release was last.
  ASSERT_EQ(Run({"--launcher", launcher_.string(), "--sign", sign}).exitCode, 0);
  EXPECT_TRUE(TrustedComment().starts_with("release:2 timestamp:")) << TrustedComment();
  EXPECT_EQ(TrustedComment().find("expires"), std::string::npos);
  fs::remove_all(folder_ / "state");
  ASSERT_EQ(Run({"--launcher", launcher_.string(), "--sign", sign}).exitCode, 0);
  EXPECT_TRUE(TrustedComment().starts_with("release:3 ")) << TrustedComment();
  EXPECT_EQ(Minisign("op.pub").exitCode, 0);

  // An unsigned release takes the stale signature away.
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_FALSE(fs::exists(Output("files.xml.minisig")));
}

TEST_F(SignedPublishing, SignedStaticReleaseVerifiesWithMinisign) {
  Configure({"--public-key", GenerateKey("op")});
  const std::vector<std::string> options = {"--static", "--launcher", launcher_.string(), "--sign",
                                            (folder_ / "op.sec").string()};
  ASSERT_EQ(Run(options).exitCode, 0);
  WriteClientFile("data/a.dat", "changed", 1'700'000'100);
  const ProgramResult second = Run(options);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(second.out.ends_with("signed release 2\n")) << second.out;
  const ProgramResult verified = Minisign("op.pub");
  EXPECT_EQ(verified.exitCode, 0) << verified.err;
  for (const std::string& name : SiteFiles()) {
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
  ExpectObjectsDescribe("data\\a.dat", "data/a.dat");
}

TEST_F(SignedPublishing, LaunchersThatWouldLockPlayersOutAreRefusedBeforeAnythingIsWritten) {
  const std::string key = GenerateKey("op");
  const std::string otherKey = GenerateKey("other");
  const std::string sign = (folder_ / "op.sec").string();
  const std::string launcher = launcher_.string();
  struct Case {
    const char* name;
    std::vector<std::string> tollbrook;  // empty: the launcher stays unconfigured
    std::vector<std::string> options;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"no settings", {}, {"--launcher", launcher}, "has no settings"},
      {"no settings, signed", {}, {"--launcher", launcher, "--sign", sign}, "has no settings"},
      {"another key",
       {"--public-key", otherKey},
       {"--launcher", launcher, "--sign", sign},
       "is not the one written into the launcher"},
      {"no key, signed",
       {"--game-path", "game"},
       {"--launcher", launcher, "--sign", sign},
       "carries no public key"},
      {"key, unsigned",
       {"--public-key", key},
       {"--launcher", launcher},
       "sign the release with --sign"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteClientFile("Launcher.exe", "launcher program");
    if (!c.tollbrook.empty()) Configure(c.tollbrook);
    const ProgramResult result = Run(c.options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(Output("")));
  }
  // Deliberately unconfigured, and the other key next to ours for a rotation.
  WriteClientFile("Launcher.exe", "launcher program");
  EXPECT_EQ(Run({"--launcher", launcher, "--allow-unconfigured"}).exitCode, 0);
  Configure({"--public-key", otherKey + " " + key});
  const ProgramResult rotation = Run({"--launcher", launcher, "--sign", sign});
  EXPECT_EQ(rotation.exitCode, 0) << rotation.err;
}

TEST_F(SignedPublishing, CacheLeftInThePublishedFolderIsMovedOutAndKeepsItsWork) {
  const fs::path cache = folder_ / "kept" / "site.cache";
  // Published as an earlier version did, .bz2 files only.
  const std::vector<std::string> bz2Only = {"--no-zstd", "--cache", cache.string()};
  ASSERT_EQ(Run(bz2Only).exitCode, 0);
  // The same cache as an earlier version wrote it, inside the published
  // folder: no release line, no SHA-256, no .zst size, no older versions.
  std::string current = ReadFileBytes(cache);
  ASSERT_TRUE(current.starts_with("make-manifest cache 3\nrelease 0\n")) << current;
  std::istringstream lines(current.substr(current.find("release 0\n") + 10));
  std::string earlier = "make-manifest cache 1\n";
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string size, modified, md5, sha256, bz2Size, zstdSize, timestamp, versions, path;
    fields >> size >> modified >> md5 >> sha256 >> bz2Size >> zstdSize >> timestamp >> versions;
    std::getline(fields >> std::ws, path);
    earlier +=
        size + " " + modified + " " + md5 + " " + bz2Size + " " + timestamp + " " + path + "\n";
  }
  folder_.Write("out/.make-manifest-cache", earlier);
  fs::remove(cache);
  const std::string manifest = ReadFileBytes(Output("files.xml"));

  const ProgramResult moved = Run(bz2Only);
  ASSERT_EQ(moved.exitCode, 0) << moved.err;
  EXPECT_TRUE(moved.out.starts_with("2 files, 0 recompressed,")) << moved.out;
  EXPECT_NE(moved.err.find("moved the cache out of the published folder"), std::string::npos);
  EXPECT_FALSE(fs::exists(Output(".make-manifest-cache")));
  EXPECT_EQ(ReadFileBytes(cache), current);
  EXPECT_EQ(ReadFileBytes(Output("files.xml")), manifest);

  // The default cache lies in the state folder, one file per output folder.
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "state" / "make-manifest"),
                          fs::directory_iterator()),
            1);
  EXPECT_EQ(Run({"--cache", Output("inside.cache").string()}).exitCode, 1);

  // A cache named without a folder lies in the folder make-manifest runs in.
  const ProgramResult plain = RunProgram({BuiltProgram("make-manifest"), "--cache", "plain.cache",
                                          Client("").string(), Output("").string()},
                                         folder_.path());
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_TRUE(fs::exists(folder_ / "plain.cache"));
}

TEST_F(SignedPublishing, HelpAndKeyGenerationNeedNoFolders) {
  const ProgramResult help = RunProgram({BuiltProgram("make-manifest"), "--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--sign SECRET_KEY", "--static", "--keep-releases N"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const ProgramResult noRelease = Run({"--keep-releases", "0"});
  EXPECT_EQ(noRelease.exitCode, 2);
  EXPECT_NE(noRelease.err.find("--keep-releases needs a number above 0"), std::string::npos);
  GenerateKey("twice");
  const ProgramResult again =
      RunProgram({BuiltProgram("make-manifest"), "--generate-key", (folder_ / "twice").string()});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("File exists"), std::string::npos) << again.err;
}

}  // namespace
