/*
 * Runs PHP's built-in web server as a child process for the lifetime of the object. The
 * constructor picks an unused loopback port, forks, and polls the port until a connection
 * succeeds, so requests can follow at once. The destructor signals the whole process group and
 * reaps the server.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/loopback_socket.h"
#include "support/php_server.h"

namespace {

bool Accepts(int port) {
  const loopback::Socket socket = loopback::Connect(port);
  loopback::Close(socket);
  return socket != loopback::kNone;
}

}  // namespace

PhpServer::PhpServer(const std::filesystem::path& documentRoot, const std::filesystem::path& router,
                     const std::filesystem::path& log) {
  port_ = UnusedLoopbackPort();
  // The strings are built before the fork, so the child only has to pass their pointers on.
  const std::string listen = "127.0.0.1:" + std::to_string(port_);
  const std::string root = documentRoot.string();
  const std::string routerScript = router.string();
  const std::string logFile = log.string();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setpgid(0, 0);  // the server and its workers end together
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    // With an empty log path the messages go to /dev/null; otherwise the log is emptied at each
    // start.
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
  handle_ = pid;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Accepts(port_)) {
    int status = 0;
    // Checked on every round, so that a failed exec (exit code 127) is reported at once and not
    // after 20 seconds.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      handle_ = -1;
      throw std::runtime_error("php -S ended at start (is php-cli installed?)");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("php -S did not start listening");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

PhpServer::~PhpServer() {
  // Only a positive id may reach the kill below, which negates it to name the process group.
  if (handle_ <= 0) return;
  const auto pid = static_cast<pid_t>(handle_);
  ::kill(-pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}
