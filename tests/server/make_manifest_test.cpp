// The operator's program make-manifest, its output read back by the
// launcher's own manifest parser.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/manifest/manifest.h"
#include "engine/run/file_md5.h"
#include "engine/signing/minisign_files.h"
#include "engine/signing/release_comment.h"
#include "platform/code_page.h"
#include "platform/sha256.h"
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
}

TEST_F(SignedPublishing, HelpAndKeyGenerationNeedNoFolders) {
  const ProgramResult help = RunProgram({BuiltProgram("make-manifest"), "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--sign SECRET_KEY"), std::string::npos);
  GenerateKey("twice");
  const ProgramResult again =
      RunProgram({BuiltProgram("make-manifest"), "--generate-key", (folder_ / "twice").string()});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("File exists"), std::string::npos) << again.err;
}

}  // namespace
