// Signed releases end to end: make-manifest signs, the reference endpoint
// serves, update-cli with a public key accepts only what the operator signed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/signing/minisign_sign.h"
#include "support/fault_server.h"
#include "support/php_server.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_site.h"
#include "support/zstd_frames.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRefused = "Release refused: ";

// Holds a game folder, the site published from it, the player's folder and the keys, each in a
// temporary folder of its own. A test calls Publish, then Serve, then Update; Update needs the
// server that Serve creates. Files in site_ may be changed while the server runs, which is how the
// tests put altered releases in place.
class UpdateCliSigned : public ::testing::Test {
 protected:
  UpdateCliSigned() {
    game_.Write("game/start-game", "#!/bin/sh\necho play\n");
    game_.Write("maps/first.dat", std::string(20'000, 'm'));
    game_.Write("readme.txt", "welcome\n");
    publicKey_ = GenerateKey("op");
  }

  // Has make-manifest create a key pair and returns the public key, which is the first line it
  // prints. The secret key lands in keys_ as the prefix with .sec added, where OperatorKey and the
  // tests read it.
  std::string GenerateKey(const std::string& prefix) const {
    const ProgramResult made = RunProgram(
        {BuiltProgram("make-manifest"), "--generate-key", (keys_.path() / prefix).string()});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return made.out.substr(0, made.out.find('\n'));
  }

  // Builds the site from game_ and may be called again after a change to it. The cache path is the
  // same each time, and the second publication in a test comes out as release 2. Passing {}
  // publishes without a signature.
  void Publish(std::vector<std::string> options = {"--sign", "op.sec"}) {
    for (std::string& option : options) {
      // Tests name a key file only, such as op.sec; the full path in keys_ is filled in here.
      if (option.ends_with(".sec")) option = (keys_.path() / option).string();
    }
    std::vector<std::string> argv = {BuiltProgram("make-manifest"), "--cache",
                                     (keys_.path() / "site.cache").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(game_.path().string());
    argv.push_back(site_.path().string());
    const ProgramResult made = RunProgram(argv);
    // A failed ASSERT_EQ leaves only Publish, not the test that called it.
    ASSERT_EQ(made.exitCode, 0) << made.err;
    InstallBatchEndpoint(site_.path());
  }

  ProgramResult Update(const std::vector<std::string>& keys) const {
    return UpdateFrom(server_->BaseAddress(), keys);
  }
  // Gives --public-key once per key. An empty list leaves the option out, so the run has no key to
  // check a signature with.
  ProgramResult UpdateFrom(const std::string& address, const std::vector<std::string>& keys) const {
    std::vector<std::string> argv = {BuiltProgram("update-cli"), "--dir", player_.path().string(),
                                     "--game-path", "game/start-game"};
    for (const std::string& key : keys) {
      argv.push_back("--public-key");
      argv.push_back(key);
    }
    argv.push_back(address);
    return RunProgram(argv);
  }
  ProgramResult Update() const { return Update({publicKey_}); }

  void Serve() { server_.emplace(site_.path()); }

  // The operator's secret key, for signing files.xml texts the test makes.
  MinisignSecretKey OperatorKey() const {
    std::string error;
    return *ParseMinisignSecretKey(ReadFileBytes(keys_.path() / "op.sec"), error);
  }
  // Replaces files.xml and its signature together, so the pair is genuine whatever the text says.
  // The comment becomes the signed trusted comment, from which update-cli reads the release number
  // and expiry. The published streams stay as they are.
  void SignManifest(const std::string& manifest, const std::string& comment) const {
    site_.Write("files.xml", manifest);
    site_.Write("files.xml.minisig", SignMinisign(OperatorKey(), manifest, comment));
  }
  std::string Manifest() const { return ReadFileBytes(site_.path() / "files.xml"); }

  // Nothing but the lock that keeps a second update of the folder out.
  bool PlayerFolderEmpty() const {
    for (const auto& item : fs::directory_iterator(player_.path())) {
      if (item.path().filename() != ".update.lock") return false;
    }
    return true;
  }
  // The release number is kept in release.dat in the folder of the --game-path program, here game.
  // The text includes its line break, as in "1\n"; "none" means that no release was recorded.
  std::string AcceptedRelease() const {
    const fs::path file = player_.path() / "game" / "release.dat";
    return fs::exists(file) ? ReadFileBytes(file) : "none";
  }

  // The reason must follow the prefix directly, so a refusal for some other cause does not pass.
  void ExpectRefused(const ProgramResult& run, const std::string& reason) const {
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(kRefused + reason), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.ends_with("Could not update files\n")) << run.out;
  }

  TempFolder game_;
  TempFolder site_;
  TempFolder player_;
  TempFolder keys_;
  std::string publicKey_;
  std::optional<PhpServer> server_;
};

TEST_F(UpdateCliSigned, SignedReleaseIsAcceptedAndRecordedThenFoundCurrent) {
  Publish({"--sign", "op.sec", "--expires", "7"});
  Serve();

  const ProgramResult first = Update();
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(ReadFileBytes(player_.path() / "maps/first.dat"), std::string(20'000, 'm'));
  EXPECT_EQ(AcceptedRelease(), "1\n");

  // The second run meets release 1 with 1 already recorded: an equal number is not an older
  // release and must be accepted.
  const ProgramResult again = Update();
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(again.out.ends_with("All files are up to date, You may start the game\n"));
}

TEST_F(UpdateCliSigned, TamperedUnsignedOrForeignReleasesAreRefusedWithoutWritingAnything) {
  Publish();
  const std::string manifest = Manifest();
  const std::string signature = ReadFileBytes(site_.path() / "files.xml.minisig");
  GenerateKey("other");
  Serve();

  struct Case {
    const char* name;
    std::string manifest;
    std::string signature;  // empty: none published
    std::string reason;
  };
  std::string changedManifest = manifest;
  // The text searched for is 6 characters long, so this is the first digit of a size. Flipping its
  // lowest bit gives another digit, '1' becoming '0' for example, so the XML stays well formed and
  // only the signature shows the change.
  changedManifest[changedManifest.find("size=\"") + 6] ^= 0x01;
  std::string changedSignature = signature;
  // The signature is on the second line, after the untrusted comment. Its Base64 text starts with
  // 2 bytes of algorithm and 8 of key id, which end within the 14th character. Offset 20 is
  // therefore in the signature proper, and the file still names the right key.
  const std::size_t signatureLine = changedSignature.find('\n') + 1;
  changedSignature[signatureLine + 20] = changedSignature[signatureLine + 20] == 'A' ? 'B' : 'A';
  std::string changedComment = signature;
  // Both texts have 9 characters. The manifest's own signature still holds, but the trusted
  // comment is covered by a second one, hence the different reason.
  changedComment.replace(changedComment.find("release:1"), 9, "release:9");
  std::string otherError;
  const MinisignSecretKey other =
      *ParseMinisignSecretKey(ReadFileBytes(keys_.path() / "other.sec"), otherError);
  // The last two cases carry correctly made signatures: one is refused for its key, the other only
  // for its date, as 1700000000 seconds after 1970 is 2023-11-14 22:13:20 UTC.
  const std::vector<Case> cases = {
      {"changed byte in files.xml", changedManifest, signature,
       "The signature of files.xml is not valid"},
      {"changed byte in the signature", manifest, changedSignature,
       "The signature of files.xml is not valid"},
      {"changed trusted comment", manifest, changedComment,
       "The signature of the trusted comment is not valid"},
      {"unsigned site", manifest, "", "files.xml is not signed"},
      {"another key", manifest, SignMinisign(other, manifest, "release:1"),
       "files.xml is signed with another key"},
      {"expired", manifest, SignMinisign(OperatorKey(), manifest, "release:2 expires:1700000000"),
       "Release 2 expired on 2023-11-14 22:13:20 UTC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site_.Write("files.xml", c.manifest);
    // The signature of the case before has to go, or the unsigned site would still have one.
    fs::remove(site_.path() / "files.xml.minisig");
    if (!c.signature.empty()) site_.Write("files.xml.minisig", c.signature);
    ExpectRefused(Update(), c.reason);
    // An empty folder also means no release.dat, so a refused release is not recorded as accepted.
    EXPECT_TRUE(PlayerFolderEmpty());
  }
  // A key that is not a key turns nothing off either.
  site_.Write("files.xml", manifest);
  site_.Write("files.xml.minisig", signature);
  // A malformed key refuses the release with exit code 2, while a blank one ends the run with 1.
  // Neither is treated as if no key had been given.
  ExpectRefused(Update({"RWnotakey"}), "The launcher's public key is not a minisign public key");
  EXPECT_EQ(Update({"  "}).exitCode, 1);
  EXPECT_TRUE(PlayerFolderEmpty());
}

TEST_F(UpdateCliSigned, EntryWithoutSha256IsRefusedBeforeAnythingIsWritten) {
  Publish();
  std::string manifest = Manifest();
  // The inner search finds the entry of readme.txt and the outer one starts there, so another
  // entry's digest is not hit.
  const std::size_t sha = manifest.find(" sha256=\"", manifest.find("readme.txt"));
  // 74 is the leading space, the 8 characters up to the opening quote, 64 digits and the closing
  // quote.
  manifest.erase(sha, 74);  // sha256="<64 digits>"
  // Signing the edited text again lets it pass the signature check, so the missing digest is what
  // refuses it.
  SignManifest(manifest, "release:2 timestamp:1");
  Serve();

  ExpectRefused(Update(), "files.xml names no SHA-256 for readme.txt");
  // The release itself was genuine and is remembered; no client file was written.
  EXPECT_EQ(AcceptedRelease(), "2\n");
  EXPECT_FALSE(fs::exists(player_.path() / "readme.txt"));
  EXPECT_FALSE(fs::exists(player_.path() / "maps"));
}

TEST_F(UpdateCliSigned, OlderReleaseReplayedAfterANewerOneIsRefused) {
  Publish();
  // Both files are read now because the second Publish overwrites them.
  const std::string oldManifest = Manifest();
  const std::string oldSignature = ReadFileBytes(site_.path() / "files.xml.minisig");
  game_.Write("readme.txt", "welcome to release 2\n");
  Publish();
  Serve();
  ASSERT_EQ(Update().exitCode, 0);
  EXPECT_EQ(AcceptedRelease(), "2\n");

  // The old pair is genuine and its signature still matches. Only the 2 recorded by the run above
  // tells that it is a replay.
  site_.Write("files.xml", oldManifest);
  site_.Write("files.xml.minisig", oldSignature);
  ExpectRefused(Update(),
                "Release 1 is older than release 2, which this client has already accepted");
  EXPECT_EQ(ReadFileBytes(player_.path() / "readme.txt"), "welcome to release 2\n");
}

// A run that fetched files.xml just before a publication and its signature
// just after holds two releases' files: both are fetched again, and the new
// release is accepted.
TEST_F(UpdateCliSigned, ASignatureOfAnotherReleaseIsFetchedAgainWithTheManifest) {
  Publish();
  const std::string earlierSignature = ReadFileBytes(site_.path() / "files.xml.minisig");
  game_.Write("readme.txt", "welcome to release 2\n");
  Publish();
  // The player has release 2's files already: the run fetches nothing but
  // the two files of the release (this server serves GET requests only).
  for (const auto& item : fs::recursive_directory_iterator(game_.path())) {
    if (!item.is_regular_file()) continue;
    player_.Write(fs::relative(item.path(), game_.path()).generic_string(),
                  ReadFileBytes(item.path()));
  }
  FaultServer server(site_.path());
  // Only the first request for the signature gets release 1's, with status 200 like a normal
  // reply. The second request gets the file that is really in site_.
  server.Break("files.xml.minisig",
               {.fault = Fault::Status, .times = 1, .status = 200, .body = earlierSignature});

  const ProgramResult run = UpdateFrom(server.BaseAddress(), {publicKey_});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(AcceptedRelease(), "2\n");
  // Two requests for each file show that the pair is fetched again as a whole, not the signature
  // alone.
  EXPECT_EQ(server.Requests("files.xml"), 2);
  EXPECT_EQ(server.Requests("files.xml.minisig"), 2);
}

TEST_F(UpdateCliSigned, FileSwappedOnTheServerFailsItsDigestsAndIsNotMovedIntoPlace) {
  Publish();
  Serve();
  // Both forms of the published streams' sizes: a stream of another size is
  // refused as damaged before its digests are compared.
  const std::string swapped = "Welcome\n";
  // These settings have to give a stream as long as the published one, which the assertions below
  // check. The texts themselves are both 8 bytes and differ in one letter.
  const std::string swappedZst = ZstdCompress(swapped, {.level = 19, .windowLog = 23});
  ASSERT_EQ(Bz2(swapped).size(), fs::file_size(site_.path() / "readme.txt.bz2"));
  ASSERT_EQ(swappedZst.size(), fs::file_size(site_.path() / "readme.txt.zst"));
  site_.Write("readme.txt.bz2", Bz2(swapped));
  site_.Write("readme.txt.zst", swappedZst);
  const ProgramResult unchangedManifest = Update();
  EXPECT_EQ(unchangedManifest.exitCode, 2);
  EXPECT_NE(unchangedManifest.err.find("readme.txt: Hashes mismatch!"), std::string::npos)
      << unchangedManifest.err;
  EXPECT_TRUE(unchangedManifest.out.ends_with("Could not update files\n")) << unchangedManifest.out;
  // data.dat is the stamp of a finished update, so a failed one must not leave it behind.
  EXPECT_FALSE(fs::exists(player_.path() / "game" / "data.dat"));
  EXPECT_FALSE(fs::exists(player_.path() / "readme.txt"));  // never moved into place

  // A file made to collide with the published MD5 digest: only SHA-256 tells.
  std::string manifest = Manifest();
  // Skips the 6 characters up to the opening quote. The 32 hex digits after it are replaced by as
  // many, so the swapped file now has the MD5 digest the manifest names, while the SHA-256 is
  // still that of the original.
  const std::size_t md5 = manifest.find("hash=\"", manifest.find("readme.txt")) + 6;
  manifest.replace(md5, 32, Md5Hex(swapped));
  // The edited manifest needs a new signature, and release 2 is not older than the release 1
  // served before.
  SignManifest(manifest, "release:2 timestamp:1");
  const ProgramResult collided = Update();
  EXPECT_EQ(collided.exitCode, 2);
  EXPECT_NE(collided.err.find("Hashes mismatch!: Wrong SHA-256: readme.txt"), std::string::npos)
      << collided.err;
  EXPECT_TRUE(collided.out.ends_with("Could not update files\n")) << collided.out;
  EXPECT_FALSE(fs::exists(player_.path() / "readme.txt"));
  EXPECT_FALSE(fs::exists(player_.path() / "game" / "data.dat"));
}

TEST_F(UpdateCliSigned, ReleaseSignedWithTheMinisignProgramIsAccepted) {
  Publish({});
  EXPECT_FALSE(fs::exists(site_.path() / "files.xml.minisig"));
  // Needs the minisign program on the machine. It signs with the key that make-manifest generated,
  // and -t sets the trusted comment, so the release number 7 comes from there and not from
  // make-manifest.
  const ProgramResult signing =
      RunProgram({"minisign", "-S", "-s", (keys_.path() / "op.sec").string(), "-m",
                  (site_.path() / "files.xml").string(), "-t", "release:7 timestamp:1765000000"});
  ASSERT_EQ(signing.exitCode, 0) << signing.err;
  Serve();

  const ProgramResult run = Update();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(AcceptedRelease(), "7\n");
  EXPECT_EQ(ReadFileBytes(player_.path() / "readme.txt"), "welcome\n");
}

TEST_F(UpdateCliSigned, WithoutAKeySignedAndUnsignedSitesWorkAsBefore) {
  Publish();
  Serve();
  // The braces pass an empty list of keys; Update() without arguments would use the operator's
  // key.
  const ProgramResult signedSite = Update({});
  EXPECT_EQ(signedSite.exitCode, 0) << signedSite.err;
  EXPECT_EQ(signedSite.err, "");
  EXPECT_EQ(ReadFileBytes(player_.path() / "readme.txt"), "welcome\n");
  // Without a key nothing is verified, so no release number is recorded even though the site is
  // signed.
  EXPECT_EQ(AcceptedRelease(), "none");
}

}  // namespace
