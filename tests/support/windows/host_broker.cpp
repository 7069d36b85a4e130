/*
 * Sends requests to the server broker over a loopback connection and turns every failure into an
 * exception. A request is a list of strings whose first entry names the action; a good reply
 * starts with "ok", which is removed before the values are returned. The caller owns the
 * connection, except in the overload that opens and closes its own.
 */
#include "support/windows/host_broker.h"

#include <cstdlib>
#include <stdexcept>

#include "support/broker_protocol.h"

loopback::Socket ConnectToBroker() {
  const char* port = std::getenv(broker::kPortVariable);
  if (port == nullptr || *port == '\0') {
    throw std::runtime_error(std::string(broker::kPortVariable) +
                             " is not set: run the tests with scripts/windows-test");
  }
  const loopback::Socket connection = loopback::Connect(std::atoi(port));
  if (connection == loopback::kNone) throw std::runtime_error("the server broker is not running");
  return connection;
}

std::vector<std::string> AskBroker(loopback::Socket connection,
                                   const std::vector<std::string>& request) {
  if (!broker::Send(connection, request)) throw std::runtime_error("server broker: send failed");
  std::optional<std::vector<std::string>> reply = broker::Receive(connection);
  if (!reply || reply->empty())
    throw std::runtime_error("server broker: no reply to " + request[0]);
  if (reply->front() != "ok") {
    // An error reply may carry its reason as the second value; without one the text is just
    // "failed".
    throw std::runtime_error("server broker: " + request[0] + ": " +
                             (reply->size() > 1 ? reply->at(1) : "failed"));
  }
  reply->erase(reply->begin());
  return *reply;
}

std::vector<std::string> AskBroker(const std::vector<std::string>& request) {
  const loopback::Socket connection = ConnectToBroker();
  try {
    std::vector<std::string> reply = AskBroker(connection, request);
    loopback::Close(connection);
    return reply;
  } catch (...) {
    // The connection is closed on the failing path too, and the caller still gets the original
    // exception.
    loopback::Close(connection);
    throw;
  }
}
