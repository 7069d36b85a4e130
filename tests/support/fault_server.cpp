#include "support/fault_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "support/temp_folder.h"

namespace {

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string Header(int status, const std::string& length) {
  std::string header = "HTTP/1.1 " + std::to_string(status) + (status < 400 ? " OK" : " Error") +
                       "\r\nConnection: close\r\n";
  if (!length.empty()) header += "Content-Length: " + length + "\r\n";
  return header + "\r\n";
}

}  // namespace

FaultServer::FaultServer(std::filesystem::path documentRoot) : root_(std::move(documentRoot)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
    throw std::runtime_error("fault server: cannot listen");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

FaultServer::~FaultServer() {
  ::close(stopPipe_[1]);  // wakes every waiting thread
  acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
  ::close(stopPipe_[0]);
  ::close(listener_);
}

void FaultServer::Break(const std::string& path, const FaultRule& rule) {
  const std::lock_guard guard(lock_);
  rules_[path] = rule;
}

std::string FaultServer::BaseAddress() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

int FaultServer::Requests(const std::string& path) const {
  const std::lock_guard guard(lock_);
  const auto found = requests_.find(path);
  return found == requests_.end() ? 0 : found->second;
}

void FaultServer::Accept() {
  for (;;) {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) continue;
    if (waits[1].revents != 0) return;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    connections_.emplace_back([this, connection] {
      Serve(connection);
      ::close(connection);
    });
  }
}

// True when the server is stopping; false when the client left first.
bool FaultServer::WaitForStop(int connection) const {
  pollfd waits[2] = {{connection, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
  ::poll(waits, 2, -1);
  return waits[1].revents != 0;
}

void FaultServer::Serve(int connection) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd waits[2] = {{connection, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    ::poll(waits, 2, -1);
    if (waits[1].revents != 0) return;
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t start = request.find(" /") + 2;
  const std::string path = request.substr(start, request.find(' ', start) - start);

  FaultRule rule;
  bool broken = false;
  {
    const std::lock_guard guard(lock_);
    const int number = ++requests_[path];
    if (const auto found = rules_.find(path); found != rules_.end()) {
      rule = found->second;
      broken = rule.times < 0 || number <= rule.times;
    }
  }
  const std::filesystem::path file = root_ / path;
  if (!broken) {
    if (!std::filesystem::is_regular_file(file)) {
      SendAll(connection, Header(404, "9") + "Not found");
      return;
    }
    const std::string body = ReadFileBytes(file);
    SendAll(connection, Header(200, std::to_string(body.size())) + body);
    return;
  }
  if (rule.fault == Fault::Status) {
    SendAll(connection, Header(rule.status, std::to_string(rule.body.size())) + rule.body);
    return;
  }
  if (rule.fault == Fault::Endless) {
    SendAll(connection, Header(200, ""));
    const std::string block(65536, '<');
    for (;;) {
      pollfd waits[2] = {{connection, POLLOUT, 0}, {stopPipe_[0], POLLIN, 0}};
      ::poll(waits, 2, -1);
      if (waits[1].revents != 0 || (waits[0].revents & (POLLERR | POLLHUP)) != 0) return;
      if (::send(connection, block.data(), block.size(), MSG_NOSIGNAL) <= 0) return;
    }
  }
  const std::string body = std::filesystem::is_regular_file(file) ? ReadFileBytes(file) : "";
  SendAll(connection, Header(200, std::to_string(body.size())) +
                          body.substr(0, std::min(rule.after, body.size())));
  if (rule.fault == Fault::Stall) {
    WaitForStop(connection);
  } else if (rule.fault == Fault::Reset) {
    const linger reset{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
}
