#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/started_program.h"
#include "support/temp_folder.h"

// A certificate authority of the test's own and a server certificate it
// signed for 127.0.0.1, made with the openssl program.
struct TestCertificates {
  TestCertificates();

  TempFolder folder;
  std::filesystem::path authority;  // the authority's certificate (PEM): what a client trusts
  std::filesystem::path certificate;
  std::filesystem::path key;
};

// One request as nginx logged it.
struct LoggedRequest {
  long long connection = 0;  // nginx's serial number of the connection
  std::string protocol;      // "HTTP/1.1", "HTTP/2.0"
  std::string method;
  std::string path;  // as asked for, without the leading "/"
  int status = 0;
};

// nginx on 127.0.0.1 and a free port, serving a folder over HTTPS with
// HTTP/2 (the protocol chosen by ALPN, so a client without HTTP/2 speaks
// HTTP/1.1), as one process in the foreground with a configuration, logs
// and temporary folders of its own. Started by the constructor, which
// returns once the server accepts connections, and stopped by the
// destructor.
class NginxServer {
 public:
  NginxServer(const std::filesystem::path& documentRoot, const TestCertificates& certificates);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  // "https://127.0.0.1:<port>/"
  std::string BaseAddress() const;
  // Every request logged so far, in the order they ended.
  std::vector<LoggedRequest> Requests() const;

 private:
  TempFolder folder_;
  int port_ = 0;
  std::unique_ptr<StartedProgram> process_;
};
