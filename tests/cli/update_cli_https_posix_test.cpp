// update-cli against nginx over HTTPS with a certificate authority of the
// test's own, serving a static site that make-manifest published: the
// objects travel as streams of one HTTP/2 connection, and the server is
// trusted only through the authority the run is given.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/bz2_streams.h"
#include "support/posix/nginx_server.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

constexpr int kFiles = 80;

// The argument grows with n, from 500 for file0 to 500 + 79 * 11 = 1369 for file79, so content
// saved under another file's name fails the comparison.
std::string Content(int n) {
  return NumberedLines(500 + static_cast<std::size_t>(n) * 11);
}

class UpdateCliHttps : public ::testing::Test {
 protected:
  // Publishes the 80 files of client_ into site_ before each test. The cache goes to state_,
  // outside both folders, so it is neither published nor served.
  UpdateCliHttps() {
    for (int n = 0; n < kFiles; ++n)
      client_.Write("data/file" + std::to_string(n) + ".txt", Content(n));
    const ProgramResult made = RunProgram({BuiltProgram("make-manifest"), "--static", "--cache",
                                           (state_.path() / "site.cache").string(),
                                           client_.path().string(), site_.path().string()});
    // ASSERT_EQ cannot be used in a constructor, so a failed publication is only recorded here and
    // the test body still runs.
    EXPECT_EQ(made.exitCode, 0) << made.err;
  }

  ProgramResult Update(const std::string& baseAddress, const std::vector<std::string>& options) {
    std::vector<std::string> argv = {BuiltProgram("update-cli"), "--dir", player_.path().string()};
    argv.insert(argv.end(), options.begin(), options.end());
    // The address stays the last argument, after whatever options the test adds.
    argv.push_back(baseAddress);
    return RunProgram(argv);
  }

  TestCertificates certificates_;
  TempFolder client_;
  TempFolder state_;
  TempFolder site_;
  TempFolder player_;
};

TEST_F(UpdateCliHttps, AStaticSiteComesAsStreamsOfOneHttp2Connection) {
  NginxServer server(site_.path(), certificates_);

  const ProgramResult run =
      Update(server.BaseAddress(), {"--ca-file", certificates_.authority.string()});

  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (int n = 0; n < kFiles; ++n) {
    // ASSERT_EQ stops at the first wrong file instead of printing up to 80 of them.
    ASSERT_EQ(ReadFileBytes(player_.path() / "data" / ("file" + std::to_string(n) + ".txt")),
              Content(n));
  }
  const std::vector<LoggedRequest> requests = server.Requests();
  // Equality with 81 also rules out repeated requests and extra ones.
  ASSERT_EQ(requests.size(), kFiles + 1u);  // files.xml and one GET per object
  std::set<long long> connections;
  for (const LoggedRequest& request : requests) {
    EXPECT_EQ(request.protocol, "HTTP/2.0") << request.path;
    EXPECT_EQ(request.method, "GET") << request.path;
    EXPECT_EQ(request.status, 200) << request.path;
    connections.insert(request.connection);
  }
  // The set keeps each connection number once, so one element means that all 81 requests shared a
  // connection.
  EXPECT_EQ(connections.size(), 1u);
}

TEST_F(UpdateCliHttps, AServerTheTrustedAuthorityDidNotSignIsRefused) {
  NginxServer server(site_.path(), certificates_);
  const TestCertificates other;
  struct Case {
    const char* name;
    std::vector<std::string> options;
  };
  // The server's certificate comes from certificates_. Without --ca-file the run does not know
  // that authority, and with other.authority it trusts a different one.
  for (const Case& c : {Case{"the system's store", {}},
                        Case{"another authority", {"--ca-file", other.authority.string()}}}) {
    SCOPED_TRACE(c.name);

    const ProgramResult run = Update(server.BaseAddress(), c.options);

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("Unable to download...: files.xml\n" + server.BaseAddress() +
                           "files.xml: SSL certificate problem"),
              std::string::npos)
        << run.err;
    // The certificate is checked during the TLS handshake, before a request can be sent, so the
    // server has nothing to log.
    EXPECT_TRUE(server.Requests().empty());
  }
}

TEST_F(UpdateCliHttps, AMissingAuthorityFileIsAStartupError) {
  // none.pem is never written. Exit code 1, not the 2 of a failed download, shows that the run
  // ends before it needs a server at this address.
  const ProgramResult run =
      Update("https://127.0.0.1:1/", {"--ca-file", (player_.path() / "none.pem").string()});

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("no such file: "), std::string::npos) << run.err;
}

}  // namespace
