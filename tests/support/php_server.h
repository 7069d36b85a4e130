#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// PHP's built-in web server on 127.0.0.1 and a free port, serving a folder
// (static files and PHP scripts such as download.php). Started by the
// constructor, which returns once the server accepts connections, and
// stopped by the destructor. On Windows the server runs on the Linux side,
// started by the server broker (support/broker_protocol.h).
class PhpServer {
 public:
  // With a router, every request goes through that script first (php -S
  // ROUTER); with a log file, the server's own messages are kept there.
  explicit PhpServer(const std::filesystem::path& documentRoot,
                     const std::filesystem::path& router = {},
                     const std::filesystem::path& log = {});
  ~PhpServer();
  PhpServer(const PhpServer&) = delete;
  PhpServer& operator=(const PhpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  std::string BaseAddress() const;

 private:
  // The server's process (POSIX), or the connection to the broker that keeps
  // the server alive (Windows).
  std::intptr_t handle_ = -1;
  int port_ = 0;
};

// A loopback port on which nothing listens (for unreachable-server tests).
int UnusedLoopbackPort();

// Copies the reference batch endpoint (server/download.php) into a folder.
void InstallBatchEndpoint(const std::filesystem::path& folder);
