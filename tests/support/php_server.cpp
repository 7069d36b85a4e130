#include "support/php_server.h"

#include <fstream>
#include <stdexcept>

#include "support/loopback_socket.h"
#include "support/temp_folder.h"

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

// Copied by content: MinGW's std::filesystem::copy_file (GCC 12) cannot
// overwrite a file, and a test installs the endpoint again over its own.
void InstallBatchEndpoint(const std::filesystem::path& folder) {
  const std::string endpoint =
      ReadFileBytes(std::filesystem::path(LAUNCHER_SOURCE_DIR) / "server" / "download.php");
  std::ofstream out(folder / "download.php", std::ios::binary | std::ios::trunc);
  out.write(endpoint.data(), static_cast<std::streamsize>(endpoint.size()));
  if (!out) throw std::runtime_error("cannot install the batch endpoint in " + folder.string());
}
