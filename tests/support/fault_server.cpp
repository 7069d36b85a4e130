#include "support/fault_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>

#include "support/temp_folder.h"

namespace {

// The value of a request header, or "" (names matched without regard to case).
std::string RequestHeader(const std::string& request, const std::string& name) {
  std::string lower = request;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::size_t at = lower.find("\r\n" + name + ":");
  if (at == std::string::npos) return "";
  std::size_t start = at + 3 + name.size();
  while (start < request.size() && request[start] == ' ') ++start;
  return request.substr(start, request.find("\r\n", start) - start);
}

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string Header(int status, const std::string& length, const std::string& extra = "",
                   bool keepAlive = false) {
  std::string header = "HTTP/1.1 " + std::to_string(status) + (status < 400 ? " OK" : " Error") +
                       (keepAlive ? "\r\n" : "\r\nConnection: close\r\n") + extra;
  if (!length.empty()) header += "Content-Length: " + length + "\r\n";
  return header + "\r\n";
}

}  // namespace

FaultServer::FaultServer(std::filesystem::path documentRoot)
    : root_(std::move(documentRoot)), listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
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

std::vector<long long> FaultServer::RangeStarts(const std::string& path) const {
  const std::lock_guard guard(lock_);
  const auto found = rangeStarts_.find(path);
  return found == rangeStarts_.end() ? std::vector<long long>() : found->second;
}

long long FaultServer::BytesSent(const std::string& path) const {
  const std::lock_guard guard(lock_);
  const auto found = bytesSent_.find(path);
  return found == bytesSent_.end() ? 0 : found->second;
}

int FaultServer::Connections() const {
  const std::lock_guard guard(lock_);
  return connectionCount_;
}

int FaultServer::MostRepliesAtOnce() const {
  const std::lock_guard guard(lock_);
  return mostReplies_;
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
    {
      const std::lock_guard guard(lock_);
      ++connectionCount_;
    }
    connections_.emplace_back([this, connection] {
      std::string received;
      while (Serve(connection, received)) {
      }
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

bool FaultServer::Serve(int connection, std::string& received) {
  char buffer[4096];
  while (received.find("\r\n\r\n") == std::string::npos) {
    pollfd waits[2] = {{connection, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    ::poll(waits, 2, -1);
    if (waits[1].revents != 0) return false;
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  // GET requests carry no body: the next request starts after the blank line.
  const std::size_t requestEnd = received.find("\r\n\r\n") + 4;
  const std::string request = received.substr(0, requestEnd);
  received.erase(0, requestEnd);
  // Counted from the request until the reply has been sent or broken.
  {
    const std::lock_guard guard(lock_);
    mostReplies_ = std::max(mostReplies_, ++repliesNow_);
  }
  const bool keep = Reply(connection, request);
  const std::lock_guard guard(lock_);
  --repliesNow_;
  return keep;
}

bool FaultServer::Reply(int connection, const std::string& request) {
  const std::size_t pathStart = request.find(" /") + 2;
  const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);

  const std::filesystem::path file = root_ / path;
  const bool exists = std::filesystem::is_regular_file(file);
  const std::string content = exists ? ReadFileBytes(file) : "";
  const std::string etag = "\"" + std::to_string(std::hash<std::string>()(content)) + "\"";
  // A range is served when no If-Range names another version of the file.
  long long start = 0;
  const std::string range = RequestHeader(request, "range");
  const std::string ifRange = RequestHeader(request, "if-range");
  if (range.rfind("bytes=", 0) == 0) start = std::stoll(range.substr(6));
  const bool partial = start > 0 && (ifRange.empty() || ifRange == etag) &&
                       start < static_cast<long long>(content.size());
  const std::string body = partial ? content.substr(static_cast<std::size_t>(start)) : content;

  FaultRule rule;
  bool broken = false;
  {
    const std::lock_guard guard(lock_);
    const int number = ++requests_[path];
    rangeStarts_[path].push_back(start);
    if (const auto found = rules_.find(path); found != rules_.end()) {
      rule = found->second;
      broken = rule.times < 0 || number <= rule.times;
    }
  }
  const auto send = [&](int status, const std::string& length, std::string_view bytes,
                        bool keepAlive) {
    std::string extra = exists ? "ETag: " + etag + "\r\n" : "";
    if (status == 206) {
      extra += "Content-Range: bytes " + std::to_string(start) + "-" +
               std::to_string(content.size() - 1) + "/" + std::to_string(content.size()) + "\r\n";
    }
    SendAll(connection, Header(status, length, extra, keepAlive));
    SendAll(connection, bytes);
    const std::lock_guard guard(lock_);
    bytesSent_[path] += static_cast<long long>(bytes.size());
  };
  const int status = partial ? 206 : 200;
  if (!broken) {
    if (!exists) {
      SendAll(connection, Header(404, "9") + "Not found");
      return false;
    }
    send(status, std::to_string(body.size()), body, true);
    return true;
  }
  if (rule.fault == Fault::Status) {
    SendAll(connection, Header(rule.status, std::to_string(rule.body.size())) + rule.body);
    return false;
  }
  if (rule.fault == Fault::Endless) {
    SendAll(connection, Header(200, ""));
    const std::string block(65536, '<');
    for (;;) {
      pollfd waits[2] = {{connection, POLLOUT, 0}, {stopPipe_[0], POLLIN, 0}};
      ::poll(waits, 2, -1);
      if (waits[1].revents != 0 || (waits[0].revents & (POLLERR | POLLHUP)) != 0) return false;
      if (::send(connection, block.data(), block.size(), MSG_NOSIGNAL) <= 0) return false;
    }
  }
  send(status, std::to_string(body.size()),
       std::string_view(body).substr(0, std::min(rule.after, body.size())), false);
  if (rule.fault == Fault::Stall) {
    WaitForStop(connection);
  } else if (rule.fault == Fault::Reset) {
    const linger reset{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
  return false;
}
