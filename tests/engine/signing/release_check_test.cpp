// What a launcher with public keys accepts: the signed release's number and
// expiry, and the release it has already accepted.

#include "engine/signing/release_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/signing/minisign_sign.h"
#include "engine/signing/release_comment.h"
#include "engine/signing/release_state.h"
#include "platform/exception.h"
#include "support/temp_folder.h"

namespace {

// This second is 2027-01-15 08:00:00 UTC, the time the Expired case expects in its message. The
// cases on either side of it fix the boundary: an expiry of 1800000000 is already refused at this
// time, while 1800000001 is still accepted.
constexpr std::int64_t kNow = 1'800'000'000;
const std::string kManifest = "<files/>\n";

struct ReleaseCase {
  // Becomes part of the generated test's name, so it must be unique in the list and hold only
  // letters, digits and underscores.
  const char* name;
  std::string comment;  // trusted comment of a valid signature
  // The release number accepted before this check; 0 lets any release number through.
  std::uint64_t accepted;
  std::optional<std::uint64_t> release;  // accepted release, or nothing
  std::string problem;                   // a part of the refusal
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const ReleaseCase& c, std::ostream* out) {
  *out << c.name;
}

class SignedRelease : public testing::TestWithParam<ReleaseCase> {};

// Each run signs the manifest with a fresh key that the launcher side also knows, so the signature
// itself holds and only the trusted comment, the accepted release and the time decide the verdict.
TEST_P(SignedRelease, IsAcceptedOnlyWhenNewEnoughAndNotExpired) {
  const ReleaseCase& c = GetParam();
  const MinisignSecretKey key = NewMinisignKey();
  const std::vector<MinisignPublicKey> keys = {PublicHalf(key)};
  const ReleaseVerdict verdict = CheckSignedRelease(
      keys, kManifest, SignMinisign(key, kManifest, c.comment), c.accepted, kNow);
  // Comparing the optionals checks two things at once: whether the release was accepted, and which
  // number was read from the comment.
  EXPECT_EQ(verdict.release, c.release);
  EXPECT_NE(verdict.problem.find(c.problem), std::string::npos) << verdict.problem;
}

// With release 7 already accepted, 7 and 8 pass and 6 is refused, so the comparison is "not older"
// rather than "newer". Words may be parted by spaces or tabs and come in any order, and unknown
// ones are skipped, but a repeated release is refused instead of one of the two being picked.
INSTANTIATE_TEST_SUITE_P(
    Comments, SignedRelease,
    testing::Values(
        ReleaseCase{"FirstRelease", "release:1 timestamp:1700000000", 0, 1, ""},
        ReleaseCase{"SameReleaseAgain", "release:7 timestamp:1", 7, 7, ""},
        ReleaseCase{"NewerRelease", "release:8", 7, 8, ""},
        ReleaseCase{"TabsAndUnknownWordsAsMinisignWritesThem",
                    "timestamp:1700000000\tfile:files.xml\thashed release:9", 0, 9, ""},
        ReleaseCase{"ExpiresLater", "release:2 expires:1800000001", 0, 2, ""},
        ReleaseCase{"OlderRelease", "release:6 timestamp:1", 7, std::nullopt,
                    "Release 6 is older than release 7"},
        ReleaseCase{"Expired", "release:9 expires:1800000000", 0, std::nullopt,
                    "Release 9 expired on 2027-01-15 08:00:00 UTC"},
        ReleaseCase{"NoReleaseNumber", "timestamp:1700000000", 0, std::nullopt,
                    "no release number"},
        ReleaseCase{"ReleaseGivenTwice", "release:9 release:10", 0, std::nullopt, "twice"},
        ReleaseCase{"NegativeRelease", "release:-1", 0, std::nullopt, "not a number"},
        ReleaseCase{"ExpiryNotANumber", "release:3 expires:soon", 0, std::nullopt, "not a number"}),
    [](const testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

TEST(SignedRelease, MissingDamagedOrForeignSignaturesAreRefusedWithTheReason) {
  const MinisignSecretKey key = NewMinisignKey();
  const std::vector<MinisignPublicKey> keys = {PublicHalf(key)};
  // Checks with 0 as the accepted release and returns the refusal's text, so a reason found here
  // comes from the signature and not from the release's age.
  const auto refusal = [&](const std::optional<std::string>& signature,
                           const std::string& manifest = kManifest) {
    const ReleaseVerdict verdict = CheckSignedRelease(keys, manifest, signature, 0, kNow);
    EXPECT_FALSE(verdict.release);
    return verdict.problem;
  };
  const std::string good = SignMinisign(key, kManifest, "release:1");
  EXPECT_EQ(refusal(std::nullopt), "files.xml is not signed: files.xml.minisig is missing");
  EXPECT_EQ(refusal("<html>404</html>"), "files.xml.minisig is not a minisign signature");
  // One added space changes the signed bytes while signature and comment stay intact, which leaves
  // the manifest's signature as the only thing that can fail.
  EXPECT_EQ(refusal(good, kManifest + " "), "The signature of files.xml is not valid");
  std::string comment = good;
  // Both texts are 9 characters long, so only the digit changes. The manifest's own signature
  // still matches; the second minisign signature, which covers the trusted comment, is the one
  // that catches a raised release number.
  comment.replace(comment.find("release:1"), 9, "release:9");
  EXPECT_EQ(refusal(comment), "The signature of the trusted comment is not valid");
  // The key ids differ, so the refusal can name the key that signed and the one that is accepted,
  // instead of reporting only an invalid signature.
  const MinisignSecretKey other = NewMinisignKey();
  EXPECT_EQ(refusal(SignMinisign(other, kManifest, "release:1")),
            "files.xml is signed with another key (" + KeyIdText(other.keyId) +
                "); this launcher accepts " + KeyIdText(key.keyId));
}

TEST(SignedRelease, EveryEntryOfASignedReleaseNeedsItsSha256) {
  File self(false, false, u"L.exe", "00112233445566778899aabbccddeeff", 1, 0.0);
  File entry(false, false, u"data\\a.dat", "00112233445566778899aabbccddeeff", 1, 0.0);
  const ManifestSet manifest = {entry};
  // Both entries lack a digest here and the launcher's own is reported, so it is looked at before
  // the manifest's entries.
  EXPECT_EQ(EntryWithoutSha256(manifest, self), u"L.exe");
  // The check asks whether a digest is present, not what it holds, so a value-initialised one is
  // enough.
  self.sha256 = platform::Sha256Digest{};
  EXPECT_EQ(EntryWithoutSha256(manifest, self), u"data\\a.dat");
  entry.sha256 = platform::Sha256Digest{};
  EXPECT_EQ(EntryWithoutSha256({entry}, self), std::nullopt);
  EXPECT_EQ(EntryWithoutSha256({entry}, File()), std::nullopt);  // no self entry
}

TEST(ReleaseState, AbsentIsNoneAndAWrittenReleaseReadsBack) {
  TempFolder folder;
  const platform::RootFolder root = platform::RootFolder::Open(folder.path());
  const std::filesystem::path file = ReleaseStatePath("game/data.dat");
  EXPECT_EQ(file, "game/release.dat");
  // Neither the file nor its folder "game" exists yet, and that reads as 0 rather than raising.
  EXPECT_EQ(ReadAcceptedRelease(root, file), 0u);
  // The largest 64-bit value, 2^64 - 1, shows that the number goes through text and back without
  // passing through a signed type. The test never makes the folder "game", so the write has to.
  WriteAcceptedRelease(root, file, 18'446'744'073'709'551'615u);
  EXPECT_EQ(ReadFileBytes(folder / "game/release.dat"), "18446744073709551615\n");
  EXPECT_EQ(ReadAcceptedRelease(root, file), 18'446'744'073'709'551'615u);
}

TEST(ReleaseState, DamagedFileRaisesRatherThanForgettingTheRelease) {
  TempFolder folder;
  const platform::RootFolder root = platform::RootFolder::Open(folder.path());
  // In turn: no digits at all, a letter after the digits, a sign, a 20-digit number above the
  // largest 64-bit value 18446744073709551615, and 40 digits. Reading any of them as 0 would let
  // an older release in again.
  for (const std::string& text : {std::string(), std::string("12x\n"), std::string("-1\n"),
                                  std::string("99999999999999999999\n"), std::string(40, '1')}) {
    folder.Write("release.dat", text);
    EXPECT_THROW(ReadAcceptedRelease(root, "release.dat"), platform::Exception) << text;
  }
}

TEST(ReleaseComment, ComposedCommentReadsBack) {
  ReleaseComment comment;
  comment.release = 12;
  comment.timestamp = 1'700'000'000;
  EXPECT_EQ(ComposeReleaseComment(comment), "release:12 timestamp:1700000000");
  // This is 2592000 seconds, or 30 days, after the timestamp. Before it is set, the composed text
  // leaves the expires word out altogether.
  comment.expires = 1'702'592'000;
  const std::string text = ComposeReleaseComment(comment);
  EXPECT_EQ(text, "release:12 timestamp:1700000000 expires:1702592000");
  std::string error;
  const auto read = ParseReleaseComment(text, error);
  // Has to be an assertion that stops the test, because the lines below dereference the result.
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->release, 12u);
  EXPECT_EQ(read->expires, 1'702'592'000);
}

}  // namespace
