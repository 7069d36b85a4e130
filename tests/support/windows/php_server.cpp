#include "support/php_server.h"

#include <stdexcept>
#include <string>

#include "support/windows/host_broker.h"
#include "support/windows/host_paths.h"

namespace {

std::string HostPathOrNone(const std::filesystem::path& path) {
  return path.empty() ? std::string() : ToHostPath(path);
}

}  // namespace

// The broker starts the server on the Linux side and keeps it while this
// connection lasts.
PhpServer::PhpServer(const std::filesystem::path& documentRoot, const std::filesystem::path& router,
                     const std::filesystem::path& log) {
  const loopback::Socket connection = ConnectToBroker();
  try {
    const std::vector<std::string> reply = AskBroker(
        connection, {"php", ToHostPath(documentRoot), HostPathOrNone(router), HostPathOrNone(log)});
    port_ = std::stoi(reply.at(0));
  } catch (...) {
    loopback::Close(connection);
    throw;
  }
  handle_ = connection;
}

// Returns once the server has stopped, as on POSIX, so that its log is whole.
PhpServer::~PhpServer() {
  try {
    AskBroker(handle_, {"stop"});
  } catch (const std::exception&) {
    // The broker is gone, and the server with it.
  }
  loopback::Close(handle_);
}
