/*
 * Runs a real nginx over HTTPS with HTTP/2 on loopback, for tests that need to see how requests
 * share connections. TestCertificates first makes an authority and a server certificate signed by
 * it, whose paths go into the written configuration. NginxServer then starts the program and
 * returns once the port accepts connections. What was requested is read back later from the access
 * log, whose format and parser must agree.
 */
#include "support/posix/nginx_server.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/loopback_socket.h"
#include "support/php_server.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Takes a program and at least one argument, since the error message quotes both.
void MustRun(const std::vector<std::string>& argv) {
  const ProgramResult result = RunProgram(argv);
  if (result.exitCode != 0) throw std::runtime_error(argv[0] + " " + argv[1] + ": " + result.err);
}

std::string ReadIfThere(const fs::path& path) {
  return fs::exists(path) ? ReadFileBytes(path) : std::string();
}

bool Accepts(int port) {
  const loopback::Socket socket = loopback::Connect(port);
  // Closing is harmless when the connection failed, because Close ignores kNone.
  loopback::Close(socket);
  return socket != loopback::kNone;
}

// Every file nginx writes is pointed into the given folder, so the server needs no system
// directories and several can run side by side.
std::string Configuration(const fs::path& folder, const fs::path& documentRoot, int port,
                          const TestCertificates& certificates) {
  const std::string at = folder.string() + "/";
  std::ostringstream text;
  // Without daemon and master process, the started program is itself the server and does not leave
  // it behind in a background process.
  text << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
       << "pid " << at << "nginx.pid;\n"
       << "error_log " << at << "error.log;\n"
       << "events { worker_connections 512; }\n"
       << "http {\n"
       << "  log_format requests '$connection $server_protocol $request_method $uri $status';\n"
       << "  access_log " << at << "access.log requests;\n"
       << "  client_body_temp_path " << at << "body;\n  proxy_temp_path " << at << "proxy;\n"
       << "  fastcgi_temp_path " << at << "fastcgi;\n  uwsgi_temp_path " << at << "uwsgi;\n"
       << "  scgi_temp_path " << at << "scgi;\n"
       << "  types { text/xml xml; }\n  default_type application/octet-stream;\n"
       << "  keepalive_requests 100000;\n"
       << "  server {\n"
       << "    listen 127.0.0.1:" << port << " ssl http2;\n"
       << "    ssl_certificate " << certificates.certificate.string() << ";\n"
       << "    ssl_certificate_key " << certificates.key.string() << ";\n"
       << "    root " << documentRoot.string() << ";\n"
       << "  }\n"
       << "}\n";
  return text.str();
}

}  // namespace

TestCertificates::TestCertificates()
    : authority(folder.path() / "authority.pem"),
      certificate(folder.path() / "server.pem"),
      key(folder.path() / "server.key") {
  const fs::path authorityKey = folder.path() / "authority.key";
  const fs::path request = folder.path() / "server.csr";
  const fs::path extensions = folder.path() / "server.ext";
  // Clients that connect by address check it against this alternative name. It is added when the
  // authority signs, as the request does not carry it.
  folder.Write("server.ext", "subjectAltName=IP:127.0.0.1\n");
  // The order matters: the authority's key and certificate must exist before the last command can
  // sign the server's request with them. Clients need to trust only the authority's certificate.
  MustRun({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
           "-nodes", "-subj", "/CN=Launcher test authority", "-days", "2", "-keyout",
           authorityKey.string(), "-out", authority.string()});
  MustRun({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
           "-subj", "/CN=127.0.0.1", "-keyout", key.string(), "-out", request.string()});
  MustRun({"openssl", "x509", "-req", "-in", request.string(), "-CA", authority.string(), "-CAkey",
           authorityKey.string(), "-CAcreateserial", "-days", "2", "-extfile", extensions.string(),
           "-out", certificate.string()});
}

// The port was free a moment ago and has been released again, so that nginx can bind it.
NginxServer::NginxServer(const fs::path& documentRoot, const TestCertificates& certificates)
    : port_(UnusedLoopbackPort()) {
  // These names must match the temp paths in the configuration.
  for (const char* name : {"body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
    fs::create_directory(folder_.path() / name);
  }
  folder_.Write("nginx.conf", Configuration(folder_.path(), documentRoot, port_, certificates));
  process_ = std::make_unique<StartedProgram>(
      std::vector<std::string>{"/usr/sbin/nginx", "-p", folder_.path().string(), "-c",
                               (folder_.path() / "nginx.conf").string()},
      folder_.path() / "out.log", folder_.path() / "err.log");
  // Starting the program does not mean that it listens yet, so the port is tried every 20 ms for
  // up to 20 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Accepts(port_)) {
    if (std::chrono::steady_clock::now() > deadline) {
      // Early failures such as a bad configuration may show up in either file, and neither need
      // exist yet.
      throw std::runtime_error(
          "nginx did not start listening: " + ReadIfThere(folder_.path() / "err.log") +
          ReadIfThere(folder_.path() / "error.log"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

NginxServer::~NginxServer() = default;

std::string NginxServer::BaseAddress() const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/";
}

// Reads the log afresh on each call, so it shows what nginx has written by then; a request still
// being answered is not in it.
std::vector<LoggedRequest> NginxServer::Requests() const {
  std::ifstream log(folder_.path() / "access.log");
  std::vector<LoggedRequest> requests;
  LoggedRequest request;
  // The order follows log_format: "7 HTTP/2.0 GET /a.xml 200" gives connection 7 and, without its
  // slash, the path "a.xml". Equal connection numbers mean that requests shared a connection.
  // Reading ends at the first incomplete entry.
  while (log >> request.connection >> request.protocol >> request.method >> request.path >>
         request.status) {
    if (request.path.starts_with('/')) request.path.erase(0, 1);
    requests.push_back(request);
  }
  return requests;
}
