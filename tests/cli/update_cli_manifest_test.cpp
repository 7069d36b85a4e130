/*
 * Runs update-cli against manifests that are empty, malformed, contradictory or not to be had, and
 * compares its exit code and printed texts. A test writes or publishes files.xml, starts a
 * PhpServer on that folder and passes the server's address to Update. Exit code 0 means the
 * manifest was accepted, 2 that the update failed, and 1 that the command line was rejected before
 * any download. Failing runs in the fixture also have to leave the stamp in data.dat as SetUp
 * wrote it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/php_server.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_site.h"

namespace {

// A client folder and a server folder; data.dat holds a known stamp so that
// every failing run can be checked to leave it alone.
class UpdateCliManifest : public ::testing::Test {
 protected:
  // Write returns the path of the file it made, which is kept for reading the stamp back after the
  // run.
  void SetUp() override { stateFile_ = client_.Write("data.dat", std::string(8, '\x11')); }

  ProgramResult Update(const std::string& baseAddress) {
    return RunProgram({BuiltProgram("update-cli"), "--dir", client_.path().string(), baseAddress});
  }

  void ExpectStateFileUntouched() const {
    EXPECT_EQ(ReadFileBytes(stateFile_), std::string(8, '\x11'));
  }

  TempFolder client_;
  TempFolder site_;
  std::filesystem::path stateFile_;
};

TEST_F(UpdateCliManifest, AcceptedEmptyManifestEndsInStepWithExitZero) {
  site_.Write("files.xml", "<files>\n</files>\n");
  PhpServer server(site_.path());

  const ProgramResult run = Update(server.BaseAddress());

  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The first 25 characters are the 24 of the message and its line break. What the run prints
  // after them is left open here.
  EXPECT_EQ(run.out.substr(0, 25), "Downloading updates list\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(UpdateCliManifest, MalformedManifestIsReportedWithTheParsersDescription) {
  // The start tag of file lacks its closing bracket, so the parser fails inside the tag. The
  // output then has no "Could not update files" line, unlike a failed download.
  site_.Write("files.xml", "<files><file path=\"a\" hash=\"x\"</files>");
  PhpServer server(site_.path());

  const ProgramResult run = Update(server.BaseAddress());

  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "Downloading updates list\n");
  EXPECT_EQ(run.err, "Error in XML file!: Error parsing start element tag\n");
  ExpectStateFileUntouched();
}

// Both files are published and could be fetched; a Windows player's folder
// can hold only one of them, so no player gets either.
TEST_F(UpdateCliManifest, PathsThatDifferOnlyInLetterCaseAreRefusedAndNothingIsWritten) {
  // This test serves a TestSite of its own, since the manifest needs real published entries. The
  // fixture's site_ stays unused.
  TestSite site;
  site.Add({.path = "Maps\\A.pak", .content = "upper"});
  site.Add({.path = "maps\\a.pak", .content = "lower"});
  site.Publish();
  PhpServer server(site.root());

  const ProgramResult run = Update(server.BaseAddress());

  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "Downloading updates list\n");
  EXPECT_EQ(run.err,
            "Error in XML file!: Invalid paths (one name in two letter cases): "
            "\"Maps\\A.pak\" and \"maps\\a.pak\"\n");
  std::vector<std::filesystem::path> written;
  for (const auto& item : std::filesystem::recursive_directory_iterator(client_.path())) {
    written.push_back(item.path().lexically_relative(client_.path()));
  }
  // Directory iteration has no fixed order, so the paths are sorted before they are compared with
  // a list.
  std::ranges::sort(written);
  // Beside data.dat only the lock the run holds on the folder.
  EXPECT_EQ(written, (std::vector<std::filesystem::path>{".update.lock", "data.dat"}));
  ExpectStateFileUntouched();
}

TEST_F(UpdateCliManifest, HttpErrorStatusIsAFailureNamingStatusAndAddress) {
  PhpServer server(site_.path());  // no files.xml: PHP answers 404 with a page

  const ProgramResult run = Update(server.BaseAddress());

  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "Downloading updates list\nCould not update files\n");
  EXPECT_EQ(run.err,
            "Unable to download...: files.xml\n" + server.BaseAddress() + "files.xml: HTTP 404\n");
  ExpectStateFileUntouched();
}

TEST_F(UpdateCliManifest, UnreachableServerReportsFilesXmlAndCouldNotUpdate) {
  // Nobody listens on this port, so the connection is refused at once and no timeout is waited
  // for.
  const std::string address = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/";

  const ProgramResult run = Update(address);

  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "Downloading updates list\nCould not update files\n");
  // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
  // line is not fixed, apart from the reason looked for below.
  EXPECT_EQ(run.err.rfind("Unable to download...: files.xml\n" + address + "files.xml: ", 0), 0u)
      << run.err;
  EXPECT_NE(run.err.find("(Connection refused)"), std::string::npos) << run.err;
  ExpectStateFileUntouched();
}

TEST_F(UpdateCliManifest, BaseAddressWithoutSlashIsAStartUpError) {
  const ProgramResult run = Update("http://127.0.0.1:1");

  EXPECT_EQ(run.exitCode, 1);
  // Empty output shows that the address is rejected before the download is announced.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Error: Address is not ending with \"/\"! (Did you use Tollbrook?)\n");
  ExpectStateFileUntouched();
}

// A plain TEST, because the run is given no folder and ends at the unknown option.
TEST(UpdateCliCommandLine, UnknownOptionIsAStartUpError) {
  const ProgramResult run = RunProgram({BuiltProgram("update-cli"), "--fast", "http://x/"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("usage: update-cli"), std::string::npos);
}

}  // namespace
