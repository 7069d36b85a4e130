// minisign keys and signatures: our signer and verifier against each other
// and against the minisign program itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/signing/base64.h"
#include "engine/signing/minisign_files.h"
#include "engine/signing/minisign_sign.h"
#include "engine/signing/minisign_verify.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

const std::string kMessage = "<files>\n  <file path=\"a\" hash=\"00\"/>\n</files>\n";

// Goes through the text form and back, so the tests that use it cover the composer and parser too.
// A text that does not parse would leave an empty optional to dereference.
MinisignSignature Signed(const MinisignSecretKey& key, const std::string& message,
                         const std::string& comment = "release:3 timestamp:1700000000") {
  return *ParseMinisignSignature(SignMinisign(key, message, comment));
}

// Verifies against a list holding only this key's public half.
SignatureCheck Check(const MinisignSecretKey& key, const std::string& message,
                     const MinisignSignature& signature) {
  const std::vector<MinisignPublicKey> trusted = {PublicHalf(key)};
  return VerifyMinisign(trusted, message, signature);
}

TEST(Minisign, SignedMessageVerifiesAndEveryTamperingIsNamed) {
  const MinisignSecretKey key = NewMinisignKey();
  const MinisignSignature good = Signed(key, kMessage);
  EXPECT_EQ(Check(key, kMessage, good), SignatureCheck::Valid);

  std::string changedMessage = kMessage;
  // Flips one bit of the '<' that opens the second line, turning it into '='.
  changedMessage[10] ^= 0x01;
  EXPECT_EQ(Check(key, changedMessage, good), SignatureCheck::BadSignature);
  EXPECT_EQ(Check(key, kMessage + " ", good), SignatureCheck::BadSignature);

  MinisignSignature changedSignature = good;
  // The global signature covers this signature as well as the comment, so both checks would now
  // fail. BadSignature as the result shows that the message's signature is judged first.
  changedSignature.signature[5] ^= 0x80;
  EXPECT_EQ(Check(key, kMessage, changedSignature), SignatureCheck::BadSignature);

  MinisignSignature changedComment = good;
  changedComment.trustedComment = "release:4 timestamp:1700000000";
  EXPECT_EQ(Check(key, kMessage, changedComment), SignatureCheck::BadTrustedComment);

  MinisignSignature changedGlobal = good;
  // The last of the 64 bytes. The message's signature still holds here, so the result points at
  // the trusted comment.
  changedGlobal.globalSignature[63] ^= 0x01;
  EXPECT_EQ(Check(key, kMessage, changedGlobal), SignatureCheck::BadTrustedComment);

  MinisignSignature legacy = good;
  // Only the flag changes, yet the form is refused under its own name.
  legacy.prehashed = false;
  EXPECT_EQ(Check(key, kMessage, legacy), SignatureCheck::LegacyForm);
}

TEST(Minisign, SignatureOfAnotherKeyIsRefusedEvenUnderTheTrustedKeyId) {
  const MinisignSecretKey trusted = NewMinisignKey();
  MinisignSecretKey other = NewMinisignKey();
  // The two generated keys have different ids, so the signature finds no key to be checked
  // against.
  EXPECT_EQ(Check(trusted, kMessage, Signed(other, kMessage)), SignatureCheck::WrongKey);
  // A forger who copies the trusted key id still cannot sign for it.
  other.keyId = trusted.keyId;
  EXPECT_EQ(Check(trusted, kMessage, Signed(other, kMessage)), SignatureCheck::BadSignature);
  // Any one of several trusted keys will do.
  const std::vector<MinisignPublicKey> both = {PublicHalf(NewMinisignKey()), PublicHalf(trusted)};
  EXPECT_EQ(VerifyMinisign(both, kMessage, Signed(trusted, kMessage)), SignatureCheck::Valid);
}

TEST(Minisign, KeyFilesReadBackAsWritten) {
  const MinisignSecretKey key = NewMinisignKey();
  std::string error;
  const auto secret = ParseMinisignSecretKey(ComposeMinisignSecretKey(key), error);
  ASSERT_TRUE(secret) << error;
  EXPECT_EQ(secret->keyId, key.keyId);
  EXPECT_EQ(secret->seed, key.seed);
  const std::string line = MinisignPublicKeyLine(PublicHalf(key));
  // The line encodes 2 bytes of algorithm mark, 8 of key id and 32 of key: 42 bytes, which is 56
  // characters without padding. The mark "Ed" starts with the bits 010001 010110, which base64
  // writes as R and W.
  EXPECT_TRUE(line.starts_with("RW"));
  EXPECT_EQ(line.size(), 56u);
  // The bare line, the line with its newline and the two-line file all have to read as the same
  // key.
  for (const std::string& text : {line, line + "\n", MinisignPublicKeyFile(PublicHalf(key))}) {
    const auto parsed = ParseMinisignPublicKey(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->key, key.publicKey);
    EXPECT_EQ(parsed->keyId, key.keyId);
  }
}

TEST(Minisign, DamagedOrForeignTextsAreNoKeysOrSignatures) {
  const MinisignSecretKey key = NewMinisignKey();
  const std::string line = MinisignPublicKeyLine(PublicHalf(key));
  // One character short, one too many, a wrong algorithm mark ("RX" decodes to "Et", not "Ed"),
  // two keys on a line, and a third line after the key.
  for (const std::string& text :
       {std::string(), line.substr(0, 55), line + "A", "RX" + line.substr(2), line + " " + line,
        "untrusted comment: x\n" + line + "\nextra"}) {
    EXPECT_FALSE(ParseMinisignPublicKey(text)) << text;
  }
  const std::string signature = SignMinisign(key, kMessage, "release:1");
  // Start of the base64 line below the untrusted comment. Cutting there drops the comment, and
  // writing "XX" there spoils the algorithm mark.
  const std::size_t secondLine = signature.find('\n') + 1;
  for (const std::string& text :
       {std::string(), signature.substr(0, signature.size() - 10), signature.substr(secondLine),
        signature + "more\n", std::string(signature).replace(secondLine, 2, "XX")}) {
    EXPECT_FALSE(ParseMinisignSignature(text)) << text;
  }

  // The secret key's two halves must belong together.
  std::string error;
  std::string secret = ComposeMinisignSecretKey(key);
  // 212 characters stand for 158 bytes: 53 groups of three, less one byte of padding.
  std::string bytes = *Base64Decode(secret.substr(secret.find('\n') + 1, 212));
  // Offset 62: three 2-byte algorithm marks, 32 bytes of salt, two 8-byte limits and the 8-byte
  // key id come before the seed.
  bytes[2 + 2 + 2 + 32 + 8 + 8 + 8] ^= 0x01;  // first seed byte
  EXPECT_FALSE(
      ParseMinisignSecretKey("untrusted comment: x\n" + Base64Encode(bytes) + "\n", error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  // The seed is still damaged from the step above, so an "encrypted" error shows that the kind of
  // key is checked before its contents.
  bytes[2] = 'S';  // an encrypted key names its key derivation: "Sc"
  EXPECT_FALSE(
      ParseMinisignSecretKey("untrusted comment: x\n" + Base64Encode(bytes) + "\n", error));
  EXPECT_NE(error.find("encrypted"), std::string::npos) << error;
}

TEST(Minisign, Base64AcceptsOnlyCanonicalText) {
  EXPECT_EQ(Base64Decode("YQ=="), "a");
  EXPECT_EQ(Base64Decode("YWI="), "ab");
  EXPECT_EQ(Base64Decode("YWJj"), "abc");
  // "YR==" would give "a" in a lenient decoder: Q is 010000 and R is 010001, and the last four
  // bits belong to no byte. They have to be zero, so that a value has a single spelling.
  for (const char* text : {"", "YQ", "YQ=", "YR==", " YWJj", "YW Jj", "YWJj\n", "Y===", "YW=j"}) {
    EXPECT_FALSE(Base64Decode(text)) << text;
  }
}

// Both directions with the minisign program: its key and signature read by
// us, our key and signature read by it.
class MinisignProgram : public ::testing::Test {
 protected:
  // Runs in the temporary folder, so the tests can pass bare file names.
  ProgramResult Minisign(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), "minisign");
    return RunProgram(arguments, folder_.path());
  }
  TempFolder folder_;
};

TEST_F(MinisignProgram, ItsKeysAndSignaturesAreReadAndVerifiedHere) {
  // -W makes a key without a password, so the program does not prompt and the parser here can read
  // the secret file.
  ASSERT_EQ(Minisign({"-G", "-W", "-p", "op.pub", "-s", "op.sec"}).exitCode, 0);
  folder_.Write("files.xml", kMessage);
  const ProgramResult signing =
      Minisign({"-S", "-s", "op.sec", "-m", "files.xml", "-t", "release:7 timestamp:1700000000"});
  ASSERT_EQ(signing.exitCode, 0) << signing.err;

  std::string error;
  const auto secret = ParseMinisignSecretKey(ReadFileBytes(folder_ / "op.sec"), error);
  ASSERT_TRUE(secret) << error;
  const auto publicKey = ParseMinisignPublicKey(ReadFileBytes(folder_ / "op.pub"));
  ASSERT_TRUE(publicKey);
  EXPECT_EQ(publicKey->key, secret->publicKey);
  EXPECT_EQ(publicKey->keyId, secret->keyId);
  // The program writes the key id in its comment without leading zeros.
  std::string keyId = KeyIdText(publicKey->keyId);
  // "00A1" becomes "A1". For an id of zeros find_first_not_of returns npos, and the min then
  // leaves the last digit: "0000" becomes "0".
  keyId.erase(0, std::min(keyId.find_first_not_of('0'), keyId.size() - 1));
  EXPECT_NE(ReadFileBytes(folder_ / "op.pub").find("public key " + keyId + "\n"),
            std::string::npos);

  const auto signature = ParseMinisignSignature(ReadFileBytes(folder_ / "files.xml.minisig"));
  ASSERT_TRUE(signature);
  EXPECT_EQ(signature->trustedComment, "release:7 timestamp:1700000000");
  const std::vector<MinisignPublicKey> trusted = {*publicKey};
  EXPECT_EQ(VerifyMinisign(trusted, kMessage, *signature), SignatureCheck::Valid);
  EXPECT_EQ(VerifyMinisign(trusted, kMessage + "x", *signature), SignatureCheck::BadSignature);

  // The legacy form (-l) is refused.
  ASSERT_EQ(
      Minisign({"-S", "-l", "-s", "op.sec", "-m", "files.xml", "-x", "legacy.minisig"}).exitCode,
      0);
  const auto legacy = ParseMinisignSignature(ReadFileBytes(folder_ / "legacy.minisig"));
  ASSERT_TRUE(legacy);
  // The signature is genuine and its key is in the list; the form alone is the reason for the
  // refusal.
  EXPECT_EQ(VerifyMinisign(trusted, kMessage, *legacy), SignatureCheck::LegacyForm);
}

TEST_F(MinisignProgram, OurKeysAndSignaturesAreAcceptedByIt) {
  const MinisignSecretKey key = NewMinisignKey();
  folder_.Write("our.sec", ComposeMinisignSecretKey(key));
  folder_.Write("our.pub", MinisignPublicKeyFile(PublicHalf(key)));
  folder_.Write("files.xml", kMessage);
  folder_.Write("files.xml.minisig", SignMinisign(key, kMessage, "release:2 timestamp:1"));

  const ProgramResult verified = Minisign({"-V", "-p", "our.pub", "-m", "files.xml"});
  EXPECT_EQ(verified.exitCode, 0) << verified.err;
  EXPECT_NE(verified.out.find("release:2 timestamp:1"), std::string::npos) << verified.out;
  // The same check with the key given as a line on the command line instead of a file.
  EXPECT_EQ(
      Minisign({"-V", "-P", MinisignPublicKeyLine(PublicHalf(key)), "-m", "files.xml"}).exitCode,
      0);

  // It signs with our secret key file, and we verify that.
  ASSERT_EQ(
      Minisign({"-S", "-s", "our.sec", "-m", "files.xml", "-x", "its.minisig", "-t", "release:5"})
          .exitCode,
      0);
  const std::vector<MinisignPublicKey> trusted = {PublicHalf(key)};
  EXPECT_EQ(VerifyMinisign(trusted, kMessage,
                           *ParseMinisignSignature(ReadFileBytes(folder_ / "its.minisig"))),
            SignatureCheck::Valid);

  // The signature beside the file is still that of the unchanged text. This shows that the zero
  // exit codes above mean a real verification.
  folder_.Write("files.xml", kMessage + "tampered");
  EXPECT_NE(Minisign({"-V", "-p", "our.pub", "-m", "files.xml"}).exitCode, 0);
}

}  // namespace
