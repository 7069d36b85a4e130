// The server broker: runs on the Linux side while the Windows test programs
// run under Wine, and does for them what Wine cannot start or control from
// Windows code: PHP's web server, the operator tools of the host build,
// symbolic links. Listens on a free loopback port, which it prints on its
// first line; stops, with every server it started, on SIGTERM or SIGINT.
// The messages: support/broker_protocol.h.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/broker_protocol.h"
#include "support/loopback_socket.h"
#include "support/php_server.h"
#include "support/run_program.h"

namespace {

using Message = std::vector<std::string>;

// Closed by the signal handler (close is async-signal-safe): every thread
// that waits on the wakeup end then stops.
loopback::Pair stop;

void Stop(int) {
  loopback::Close(stop.trigger);
}

// True when the broker stops before the connection has something to read.
bool StopsFirst(loopback::Socket connection) {
  loopback::Waiter waits[2] = {{.socket = connection}, {.socket = stop.wakeup}};
  loopback::Wait(waits, 2);
  return waits[1].ready || waits[1].broken;
}

// Keeps the server until the client asks it to stop or leaves, or the
// broker stops. The answer to "stop" goes out once the server has ended.
void ServePhp(loopback::Socket connection, const Message& request) {
  if (request.size() != 4) throw std::runtime_error("php needs ROOT ROUTER LOG");
  std::optional<PhpServer> server;
  server.emplace(request[1], request[2], request[3]);
  broker::Send(connection, {"ok", std::to_string(server->port())});
  if (StopsFirst(connection)) return;
  const bool asked = broker::Receive(connection).has_value();
  server.reset();
  if (asked) broker::Send(connection, {"ok"});
}

void RunTool(loopback::Socket connection, const Message& request) {
  if (request.size() < 3) throw std::runtime_error("run needs FOLDER PROGRAM");
  const ProgramResult result = RunProgram(Message(request.begin() + 2, request.end()), request[1]);
  broker::Send(connection, {"ok", std::to_string(result.exitCode), result.out, result.err});
}

void MakeLink(loopback::Socket connection, const Message& request) {
  if (request.size() != 3) throw std::runtime_error("symlink needs TARGET LINK");
  if (::symlink(request[1].c_str(), request[2].c_str()) != 0) {
    throw std::runtime_error(request[2] + ": " + std::strerror(errno));
  }
  broker::Send(connection, {"ok"});
}

// Removes a test's folder and everything in it, links themselves and not
// what they lead to.
void RemoveTree(loopback::Socket connection, const Message& request) {
  if (request.size() != 2) throw std::runtime_error("remove needs FOLDER");
  std::error_code error;
  std::filesystem::permissions(request[1], std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(request[1], error);
  if (error) throw std::runtime_error(request[1] + ": " + error.message());
  broker::Send(connection, {"ok"});
}

void Serve(loopback::Socket connection) {
  const std::optional<Message> request = broker::Receive(connection);
  try {
    if (!request || request->empty()) throw std::runtime_error("no request");
    const std::string& kind = request->front();
    if (kind == "php") {
      ServePhp(connection, *request);
    } else if (kind == "run") {
      RunTool(connection, *request);
    } else if (kind == "symlink") {
      MakeLink(connection, *request);
    } else if (kind == "remove") {
      RemoveTree(connection, *request);
    } else {
      throw std::runtime_error("unknown request " + kind);
    }
  } catch (const std::exception& error) {
    broker::Send(connection, {"error", error.what()});
  }
  loopback::Close(connection);
}

}  // namespace

int main() {
  int port = 0;
  const loopback::Socket listener = loopback::Listen(port);
  if (listener == loopback::kNone) {
    std::cerr << "server-broker: cannot listen on the loopback interface\n";
    return 1;
  }
  stop = loopback::ConnectedPair();
  struct sigaction action {};
  action.sa_handler = Stop;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  // A client that leaves while a reply is sent must not end the broker.
  ::signal(SIGPIPE, SIG_IGN);
  std::cout << port << std::endl;

  std::vector<std::thread> connections;
  while (!StopsFirst(listener)) {
    const loopback::Socket connection = loopback::Accept(listener);
    if (connection != loopback::kNone) connections.emplace_back(Serve, connection);
  }
  for (std::thread& connection : connections) connection.join();
  loopback::Close(listener);
  return 0;
}
