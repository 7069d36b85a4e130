/*
 * Builds whole transfers and a connected socket pair from the single calls that each platform
 * supplies.
 */
#include "support/loopback_socket.h"

#include <stdexcept>

namespace loopback {

bool SendAll(Socket socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const long n = Send(socket, bytes.data(), bytes.size());
    if (n <= 0) return false;
    // A send may take only part of the bytes, so the next one continues behind them.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReceiveAll(Socket socket, char* buffer, std::size_t size) {
  while (size > 0) {
    const long n = Receive(socket, buffer, size);
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

Pair ConnectedPair() {
  int port = 0;
  const Socket listener = Listen(port);
  if (listener == kNone) throw std::runtime_error("loopback pair: cannot listen");
  Pair pair;
  pair.trigger = Connect(port);
  // One thread can do both ends, because the system completes the connection in the listener's
  // queue before it is accepted.
  pair.wakeup = pair.trigger == kNone ? kNone : Accept(listener);
  Close(listener);
  if (pair.wakeup == kNone) throw std::runtime_error("loopback pair: cannot connect");
  return pair;
}

}  // namespace loopback
