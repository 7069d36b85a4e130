#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_socket.h"

// What the fault server does to a reply.
enum class Fault {
  Stall,    // the header and `after` bytes, then nothing until the client leaves
  Reset,    // the header and `after` bytes, then a connection reset
  Cut,      // the header (full length) and `after` bytes, then an orderly close
  Status,   // the status `status` with `body`
  Endless,  // the header without a length, then bytes until the client leaves
};

struct FaultRule {
  Fault fault = Fault::Stall;
  std::size_t after = 0;
  int times = -1;  // the first `times` requests of the path; -1: every one
  int status = 500;
  std::string body;
};

// A small HTTP server on 127.0.0.1 and a free port that serves the files of a
// folder to GET requests (with an ETag, and range requests validated by
// If-Range as web servers answer them), and breaks the replies of chosen paths the way
// networks and servers break them. Connections are served on threads of their
// own, so a stalled reply does not hold up the next request, and are kept
// open for further requests after a whole reply (HTTP/1.1 keep-alive); a
// broken or error reply closes its connection. Stopped by the destructor.
class FaultServer {
 public:
  explicit FaultServer(std::filesystem::path documentRoot);
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  // Applies to requests of `path` (as in the address, "/" between folders,
  // without the leading "/") from now on.
  void Break(const std::string& path, const FaultRule& rule);
  std::string BaseAddress() const;
  // GET requests of a path so far.
  int Requests(const std::string& path) const;
  // The first byte each GET of a path asked for (0 without a range).
  std::vector<long long> RangeStarts(const std::string& path) const;
  // Body bytes sent for a path so far.
  long long BytesSent(const std::string& path) const;
  // Connections accepted so far.
  int Connections() const;
  // The most replies that were being sent at one time so far.
  int MostRepliesAtOnce() const;

 private:
  void Accept();
  // Answers one request; false when the connection is to be closed.
  bool Serve(loopback::Socket connection, std::string& received);
  bool Reply(loopback::Socket connection, const std::string& request);
  // True when the server is stopping; false when `connection` became
  // readable (or the client left) first.
  bool WaitForStop(loopback::Socket connection) const;

  std::filesystem::path root_;
  int port_ = 0;
  loopback::Socket listener_ = loopback::kNone;
  // Closing the trigger wakes every thread that waits.
  loopback::Pair stop_;
  mutable std::mutex lock_;
  std::map<std::string, FaultRule> rules_;
  std::map<std::string, int> requests_;
  std::map<std::string, std::vector<long long>> rangeStarts_;
  std::map<std::string, long long> bytesSent_;
  int connectionCount_ = 0;
  int repliesNow_ = 0;
  int mostReplies_ = 0;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};
