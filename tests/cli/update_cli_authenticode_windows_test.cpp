// Operators sign the Windows programs with Authenticode, which appends a
// certificate table behind the resources: a signed update-cli.exe still
// finds its text catalogue.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/code_page.h"
#include "platform/resources.h"
#include "support/code_signing.h"
#include "support/english_texts.h"
#include "support/php_server.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_site.h"

namespace {

using ::testing::HasSubstr;

// Signs a copy of the built program and lets the signed file carry out a whole update from a local
// server, so the catalogue is read in real use.
TEST(UpdateCliAuthenticode, ASignedUpdateCliRunsWithTheTextsOfItsOwnCatalogue) {
  TempFolder folder;
  const std::filesystem::path copy = folder / "update-cli.exe";
  std::filesystem::copy_file(BuiltProgram("update-cli"), copy);
  const CodeSigner signer(folder.path());
  const std::filesystem::path signedProgram = folder / "signed-update-cli.exe";
  const ProgramResult signing = signer.Sign(copy, signedProgram);
  // Fatal checks, as the later steps mean nothing without a properly signed file.
  ASSERT_EQ(signing.exitCode, 0) << signing.out << signing.err;
  const ProgramResult verified = signer.Verify(signedProgram);
  ASSERT_EQ(verified.exitCode, 0) << verified.out << verified.err;
  // Makes sure the program really carries a signature; otherwise the run below could pass without
  // testing anything about signing.
  ASSERT_TRUE(platform::CarriesSignature(signedProgram));
  TestSite site;
  site.Add({.path = "readme.txt", .content = "welcome"});
  site.Publish();
  PhpServer server(site.root());
  const TempFolder player;

  const ProgramResult run =
      RunProgram({signedProgram.string(), "--dir", player.path().string(), server.BaseAddress()});

  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // The expected texts come from the English catalogue by number and are turned into UTF-8 to
  // match the captured output.
  EXPECT_THAT(run.out, HasSubstr(platform::Utf16ToUtf8(EnglishTexts().Get(8))));  // the list
  EXPECT_THAT(run.out, HasSubstr(platform::Utf16ToUtf8(EnglishTexts().Get(6))));  // complete
  // The messages alone would not show that the file arrived, so its bytes are compared too.
  EXPECT_EQ(ReadFileBytes(player.path() / "readme.txt"), "welcome");
}

}  // namespace
