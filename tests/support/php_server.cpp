#include "support/php_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(port);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

int UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("no free loopback port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

PhpServer::PhpServer(const std::filesystem::path& documentRoot, const std::filesystem::path& router,
                     const std::filesystem::path& log) {
  port_ = UnusedLoopbackPort();
  const std::string listen = "127.0.0.1:" + std::to_string(port_);
  const std::string root = documentRoot.string();
  const std::string routerScript = router.string();
  const std::string logFile = log.string();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setpgid(0, 0);  // the server and its workers end together
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    const int messages =
        logFile.empty() ? null : ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(messages, 2);
    // Several workers, so that a slow reply never holds up the next request.
    ::setenv("PHP_CLI_SERVER_WORKERS", "4", 1);
    if (routerScript.empty()) {
      ::execlp("php", "php", "-d", "output_buffering=0", "-S", listen.c_str(), "-t", root.c_str(),
               static_cast<char*>(nullptr));
    } else {
      ::execlp("php", "php", "-d", "output_buffering=0", "-S", listen.c_str(), "-t", root.c_str(),
               routerScript.c_str(), static_cast<char*>(nullptr));
    }
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Accepts(port_)) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("php -S ended at start (is php-cli installed?)");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("php -S did not start listening");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

PhpServer::~PhpServer() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::string PhpServer::BaseAddress() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void InstallBatchEndpoint(const std::filesystem::path& folder) {
  std::filesystem::copy_file(std::filesystem::path(LAUNCHER_SOURCE_DIR) / "server" / "download.php",
                             folder / "download.php",
                             std::filesystem::copy_options::overwrite_existing);
}
