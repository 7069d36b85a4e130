#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// TCP on 127.0.0.1 for the test servers and their clients, the same calls on
// every system (BSD sockets on POSIX, Winsock on Windows).
namespace loopback {

// A socket's handle; kNone for none. (Winsock's SOCKET fits, INVALID_SOCKET
// being all ones.)
using Socket = std::intptr_t;
constexpr Socket kNone = -1;

// A socket that listens on a free port, given back in `port`; kNone on failure.
Socket Listen(int& port);
// A connection to the port; kNone when nothing accepts there.
Socket Connect(int port);
Socket Accept(Socket listener);
void Close(Socket socket);
// Closing the socket then resets the connection instead of ending it in order.
void ResetOnClose(Socket socket);

// Bytes moved, 0 when the peer ended the connection, negative on an error.
long Send(Socket socket, const char* bytes, std::size_t size);
long Receive(Socket socket, char* buffer, std::size_t size);
// Sends every byte; false when the connection broke first.
bool SendAll(Socket socket, std::string_view bytes);
// Receives exactly `size` bytes; false when the connection ended first.
bool ReceiveAll(Socket socket, char* buffer, std::size_t size);

// One socket to wait for: readable (or, with `writable`, writable); after
// Wait, `ready` tells whether it is, `broken` whether the connection failed
// or the peer hung up.
struct Waiter {
  Socket socket = kNone;
  bool writable = false;
  bool ready = false;
  bool broken = false;
};
// Waits without a time limit until one of the sockets is ready or broken.
void Wait(Waiter* waiters, std::size_t count);

// Two connected sockets: what one sends the other receives, and closing one
// makes the other readable (at its end). Threads wait on `wakeup` and are
// woken by closing `trigger`.
struct Pair {
  Socket trigger = kNone;
  Socket wakeup = kNone;
};
Pair ConnectedPair();

}  // namespace loopback
