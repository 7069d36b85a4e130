#include "support/php_server.h"

#include <stdexcept>

#include "support/loopback_socket.h"

int UnusedLoopbackPort() {
  int port = 0;
  const loopback::Socket socket = loopback::Listen(port);
  if (socket == loopback::kNone) throw std::runtime_error("no free loopback port");
  loopback::Close(socket);
  return port;
}

std::string PhpServer::BaseAddress() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void InstallBatchEndpoint(const std::filesystem::path& folder) {
  std::filesystem::copy_file(std::filesystem::path(LAUNCHER_SOURCE_DIR) / "server" / "download.php",
                             folder / "download.php",
                             std::filesystem::copy_options::overwrite_existing);
}
