/*
 * Checks what writing resources does to an Authenticode-signed program: the signature goes, the
 * tool says so, and the remaining resources stay readable. SetUp compiles a program, appends the
 * catalogue to a copy and signs that copy into a third file, in this order because a write after
 * signing would remove the signature. The tests change the signed file, while the bytes of the
 * bare program are kept as the reference for what must be left.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/certificate_table.h"
#include "platform/resources.h"
#include "support/code_signing.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

// The operator's tools on a Windows program signed for real: a small program
// cross-compiled here, its resources appended by resource-pack, signed with
// osslsigncode.

namespace {

namespace fs = std::filesystem;
using platform::ResourceArchive;

// The end of the note that both tools print after their own name and the file's path.
const std::string kSignatureRemoved =
    ": the Authenticode signature was removed; sign the file again";

// The program file with its PE checksum zeroed, as it stands in front of the
// resources once a write has removed the signature.
std::string WithoutChecksum(std::string program) {
  // The DOS header holds the offset of the PE signature at 0x3C, low byte first. Two of its bytes
  // are read, enough for offsets below 65536: 0x80 and 0x00 give 128. The casts keep a byte such
  // as 0x80 from turning negative.
  const std::size_t peSignature = static_cast<unsigned char>(program.at(0x3C)) |
                                  static_cast<unsigned char>(program.at(0x3D)) << 8;
  // Skips the 4-byte signature and the 20-byte COFF header to the checksum, 64 bytes into the
  // optional header: from 128 that is 216. Four bytes are overwritten by four zeros, so the length
  // stays the same.
  program.replace(peSignature + 4 + 20 + 64, 4, 4, '\0');
  return program;
}

class SignedProgramResources : public ::testing::Test {
 protected:
  // A failed ASSERT in here keeps the test body from running, so the tests can rely on a signed
  // file being there.
  void SetUp() override {
    const fs::path source = folder_.Write("small.c", "int main(void) { return 0; }\n");
    const ProgramResult compiled =
        RunProgram({"x86_64-w64-mingw32-gcc-posix", "-o", program_.string(), source.string()});
    ASSERT_EQ(compiled.exitCode, 0)
        << "the MinGW-w64 C compiler (scripts/setup installs it): " << compiled.err;
    programBytes_ = ReadFileBytes(program_);
    const fs::path unsignedProgram = folder_ / "unsigned.exe";
    fs::copy_file(program_, unsignedProgram);
    const ProgramResult appended =
        RunProgram({BuiltProgram("resource-pack"), "append", unsignedProgram.string(),
                    LAUNCHER_SOURCE_DIR "/resources/strings.list"});
    ASSERT_EQ(appended.exitCode, 0) << appended.err;
    const ProgramResult signedRun = signer_.Sign(unsignedProgram, signed_);
    ASSERT_EQ(signedRun.exitCode, 0) << signedRun.out << signedRun.err;
  }

  static ProgramResult Run(const std::string& tool, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuiltProgram(tool));
    return RunProgram(arguments);
  }

  // Stays the first member, because the signer and both paths below are initialized from it.
  TempFolder folder_;
  const CodeSigner signer_{folder_.path()};
  const fs::path program_ = folder_ / "program.exe";
  const fs::path signed_ = folder_ / "signed.exe";
  std::string programBytes_;
};

TEST_F(SignedProgramResources, ASignedProgramVerifiesAndItsResourcesReadBack) {
  const ProgramResult verified = signer_.Verify(signed_);
  ASSERT_EQ(verified.exitCode, 0) << verified.out << verified.err;

  // The signature is stored behind the resources, so the archive must be found although it no
  // longer ends the file.
  const ResourceArchive archive = ResourceArchive::ReadFrom(signed_);

  EXPECT_TRUE(platform::CarriesSignature(signed_));
  EXPECT_EQ(archive.LoadString(4), u"Downloading ");
  EXPECT_EQ(archive.LoadString(104), u"تحميل %s");
}

TEST_F(SignedProgramResources, ReplaceRemovesTheSignatureSaysSoAndTheFileCanBeSignedAgain) {
  const fs::path text = folder_.Write("text.txt", "Fetching ");

  const ProgramResult replaced =
      Run("resource-pack", {"replace", signed_.string(), "STRING", "4", text.string()});

  ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_EQ(replaced.out + replaced.err,
            "resource-pack: " + signed_.string() + kSignatureRemoved + "\n");
  const ResourceArchive archive = ResourceArchive::ReadFrom(signed_);
  EXPECT_EQ(archive.LoadString(4), u"Fetching ");
  EXPECT_EQ(archive.LoadString(104), u"تحميل %s");
  EXPECT_FALSE(platform::CarriesSignature(signed_));
  // Compares the whole file, so leftover signature bytes or padding between program and archive
  // would show.
  EXPECT_EQ(ReadFileBytes(signed_), WithoutChecksum(programBytes_) + archive.Serialize())
      << "the program, its security entry empty, then the resources alone";
  EXPECT_NE(signer_.Verify(signed_).exitCode, 0);

  const fs::path signedAgain = folder_ / "signed-again.exe";
  ASSERT_EQ(signer_.Sign(signed_, signedAgain).exitCode, 0);
  const ProgramResult verified = signer_.Verify(signedAgain);
  EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
  EXPECT_EQ(ResourceArchive::ReadFrom(signedAgain).LoadString(4), u"Fetching ");
}

TEST_F(SignedProgramResources, TollbrookSetRemovesTheSignatureAndSaysSo) {
  const ProgramResult set =
      Run("tollbrook", {"set", signed_.string(), "--base-address", "https://a.example/"});

  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(set.err, "tollbrook: " + signed_.string() + kSignatureRemoved + "\n");
  EXPECT_FALSE(platform::CarriesSignature(signed_));
  // Only the base address was set; the other settings are listed with empty values.
  EXPECT_EQ(Run("tollbrook", {"show", signed_.string()}).out,
            "spareText=\nbaseAddress=https://a.example/\nshortcutName=\niconSwitch=\n"
            "spareSwitch=\ngamePath=\n");
  // Storing the settings must leave the string resources in place.
  EXPECT_EQ(ResourceArchive::ReadFrom(signed_).LoadString(4), u"Downloading ");
}

TEST_F(SignedProgramResources, AnUnsignedProgramIsWrittenWithoutANote) {
  const fs::path text = folder_.Write("text.txt", "Fetching ");
  // This first write takes the signature away, which makes the file the unsigned one the test
  // needs, with its resources already inside.
  ASSERT_EQ(
      Run("resource-pack", {"replace", signed_.string(), "STRING", "4", text.string()}).exitCode,
      0);

  const ProgramResult again =
      Run("resource-pack", {"replace", signed_.string(), "STRING", "5", text.string()});

  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out + again.err, "");
}

}  // namespace
