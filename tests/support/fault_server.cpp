/*
 * Serves files over loopback HTTP and spoils chosen replies on demand. One thread accepts
 * connections and gives each its own thread, which collects a request up to its blank line, works
 * out the normal reply and then sends it whole or as the path's rule says. The rules and counters
 * are shared by these threads and the test, so they are touched only under lock_. Waits for input
 * also watch stop_.wakeup, which is how closing stop_.trigger ends the threads.
 */
#include "support/fault_server.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>

#include "support/temp_folder.h"

namespace {

// The value of a request header, or "" (names matched without regard to case).
std::string RequestHeader(const std::string& request, const std::string& name) {
  // Only the copy used for the search is lowered; the value is cut from the original, so an ETag
  // keeps its case. The name has to be passed in lower case.
  std::string lower = request;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::size_t at = lower.find("\r\n" + name + ":");
  if (at == std::string::npos) return "";
  // Skips the line break, the name and the colon: for "range" that is 3 + 5 characters.
  std::size_t start = at + 3 + name.size();
  while (start < request.size() && request[start] == ' ') ++start;
  return request.substr(start, request.find("\r\n", start) - start);
}

using loopback::SendAll;
using loopback::Socket;

// An empty length leaves Content-Length out, so the client can find the body's end only by the
// connection closing. Each line in extra must bring its own line break.
std::string Header(int status, const std::string& length, const std::string& extra = "",
                   bool keepAlive = false) {
  std::string header = "HTTP/1.1 " + std::to_string(status) + (status < 400 ? " OK" : " Error") +
                       (keepAlive ? "\r\n" : "\r\nConnection: close\r\n") + extra;
  if (!length.empty()) header += "Content-Length: " + length + "\r\n";
  return header + "\r\n";
}

}  // namespace

// Listen writes the chosen port into port_ while listener_ is initialised. This relies on port_
// being declared before listener_: the other way round, its default 0 would overwrite the port.
FaultServer::FaultServer(std::filesystem::path documentRoot)
    : root_(std::move(documentRoot)), listener_(loopback::Listen(port_)) {
  if (listener_ == loopback::kNone) throw std::runtime_error("fault server: cannot listen");
  // The pair must exist before the accepting thread starts, since that thread waits on it at once.
  stop_ = loopback::ConnectedPair();
  acceptor_ = std::thread([this] { Accept(); });
}

FaultServer::~FaultServer() {
  loopback::Close(stop_.trigger);  // wakes every waiting thread
  // The accepting thread is joined first because it alone adds to connections_; afterwards the
  // vector can be walked without a lock. The wakeup socket is closed last, when no thread waits on
  // it any more.
  acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
  loopback::Close(stop_.wakeup);
  loopback::Close(listener_);
}

// A new rule replaces the path's earlier one but does not restart its request count. After two
// requests of a path, a rule with times = 3 breaks only the next one.
void FaultServer::Break(const std::string& path, const FaultRule& rule) {
  const std::lock_guard guard(lock_);
  rules_[path] = rule;
}

std::string FaultServer::BaseAddress() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::vector<long long> FaultServer::RangeStarts(const std::string& path) const {
  const std::lock_guard guard(lock_);
  // Looked up with find, so that asking about a path never requested adds no entry.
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
    // Waiting first keeps the thread out of a blocking accept, from which the stop signal could
    // not wake it.
    if (WaitForStop(listener_)) return;
    const Socket connection = loopback::Accept(listener_);
    if (connection == loopback::kNone) continue;
    {
      const std::lock_guard guard(lock_);
      ++connectionCount_;
    }
    connections_.emplace_back([this, connection] {
      // Outlives the single request: bytes of a following request that arrived in the same read
      // stay here for the next call of Serve.
      std::string received;
      while (Serve(connection, received)) {
      }
      loopback::Close(connection);
    });
  }
}

bool FaultServer::WaitForStop(Socket connection) const {
  loopback::Waiter waits[2] = {{.socket = connection}, {.socket = stop_.wakeup}};
  loopback::Wait(waits, 2);
  // Stopping wins when both sockets are ready.
  return waits[1].ready || waits[1].broken;
}

bool FaultServer::Serve(Socket connection, std::string& received) {
  char buffer[4096];
  while (received.find("\r\n\r\n") == std::string::npos) {
    if (WaitForStop(connection)) return false;
    const long n = loopback::Receive(connection, buffer, sizeof buffer);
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
    // The count is raised before the comparison, so this reply is included in the maximum.
    mostReplies_ = std::max(mostReplies_, ++repliesNow_);
  }
  const bool keep = Reply(connection, request);
  const std::lock_guard guard(lock_);
  --repliesNow_;
  return keep;
}

bool FaultServer::Reply(Socket connection, const std::string& request) {
  // In "GET /a.bin HTTP/1.1" the search finds index 3, so the path starts at 5 and runs to the
  // space at 10: "a.bin".
  const std::size_t pathStart = request.find(" /") + 2;
  const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);

  const std::filesystem::path file = root_ / path;
  const bool exists = std::filesystem::is_regular_file(file);
  const std::string content = exists ? ReadFileBytes(file) : "";
  // Derived from the content, so a file rewritten with other bytes gets another tag, and a resumed
  // download of the old bytes falls back to the whole file.
  const std::string etag = "\"" + std::to_string(std::hash<std::string>()(content)) + "\"";
  // A range is served when no If-Range names another version of the file.
  long long start = 0;
  const std::string range = RequestHeader(request, "range");
  const std::string ifRange = RequestHeader(request, "if-range");
  // Parsing stops at the dash, so "bytes=400-" gives 400. An end position is not read: a range
  // runs to the end of the file.
  if (range.rfind("bytes=", 0) == 0) start = std::stoll(range.substr(6));
  // With 1000 bytes and a start of 400, the reply is a 206 with 600 bytes and "bytes
  // 400-999/1000". A start of 0 or one past the last byte gets the whole file with 200.
  const bool partial = start > 0 && (ifRange.empty() || ifRange == etag) &&
                       start < static_cast<long long>(content.size());
  const std::string body = partial ? content.substr(static_cast<std::size_t>(start)) : content;

  FaultRule rule;
  bool broken = false;
  {
    const std::lock_guard guard(lock_);
    // Numbered from 1, so times = 2 breaks requests 1 and 2 and lets the third through.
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
    // One send: a header sent apart would wait for the client's delayed
    // acknowledgement before the body could follow (Nagle's algorithm).
    SendAll(connection, Header(status, length, extra, keepAlive) + std::string(bytes));
    // Taken only after the send, so a client that reads slowly does not hold up the other threads'
    // counting. Only body bytes are added, not the header.
    const std::lock_guard guard(lock_);
    bytesSent_[path] += static_cast<long long>(bytes.size());
  };
  const int status = partial ? 206 : 200;
  if (!broken) {
    // A missing file is answered here only when no rule applies; a broken path need not exist in
    // the folder.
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
      // Waits until the client has room for more, so that a client that stops reading cannot keep
      // this thread from seeing the stop signal between blocks.
      loopback::Waiter waits[2] = {{.socket = connection, .writable = true},
                                   {.socket = stop_.wakeup}};
      loopback::Wait(waits, 2);
      if (waits[1].ready || waits[1].broken || waits[0].broken) return false;
      if (loopback::Send(connection, block.data(), block.size()) <= 0) return false;
    }
  }
  // The announced length is that of the whole body even though fewer bytes follow: with 1000 bytes
  // and after = 300, the client still expects 700. For a range, after counts from the range's
  // start.
  send(status, std::to_string(body.size()),
       std::string_view(body).substr(0, std::min(rule.after, body.size())), false);
  // A cut needs no step of its own: returning false closes the connection in order. A stall first
  // waits here until the client leaves or the server stops.
  if (rule.fault == Fault::Stall) {
    WaitForStop(connection);
  } else if (rule.fault == Fault::Reset) {
    loopback::ResetOnClose(connection);
  }
  return false;
}
