/*
 * Implements the tests' loopback TCP sockets on Winsock. Listen and Connect get their sockets from
 * NewSocket, which starts Winsock first, and Handle and Wrap convert between the tests' Socket and
 * Winsock's SOCKET. Failures come back as kNone or as Winsock's own return value, not as
 * exceptions.
 */
#include "support/loopback_socket.h"

#include <winsock2.h>

#include <vector>

namespace loopback {

namespace {

// Winsock is started once, by the first socket the tests make, and left
// running until the process ends.
void StartWinsock() {
  // The language runs this initializer once even when several threads make their first socket
  // together. If the start fails, the socket calls after it fail as well.
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  static_cast<void>(started);
}

sockaddr_in Address(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

SOCKET Handle(Socket socket) {
  return static_cast<SOCKET>(socket);
}

Socket Wrap(SOCKET handle) {
  return handle == INVALID_SOCKET ? kNone : static_cast<Socket>(handle);
}

// A socket the test programs it starts do not inherit.
SOCKET NewSocket() {
  StartWinsock();
  return WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}

}  // namespace

Socket Listen(int& port) {
  const SOCKET handle = NewSocket();
  if (handle == INVALID_SOCKET) return kNone;
  // Port 0 lets the system pick a free port, which getsockname then reads back into address. The
  // caller's port is written only on success.
  sockaddr_in address = Address(0);
  int length = sizeof address;
  if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(handle, 16) != 0 ||
      ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::closesocket(handle);
    return kNone;
  }
  port = ntohs(address.sin_port);
  return Wrap(handle);
}

Socket Connect(int port) {
  const SOCKET handle = NewSocket();
  if (handle == INVALID_SOCKET) return kNone;
  const sockaddr_in address = Address(port);
  if (::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::closesocket(handle);
    return kNone;
  }
  return Wrap(handle);
}

Socket Accept(Socket listener) {
  return Wrap(::accept(Handle(listener), nullptr, nullptr));
}

void Close(Socket socket) {
  if (socket != kNone) ::closesocket(Handle(socket));
}

void ResetOnClose(Socket socket) {
  // Lingering switched on with a time of zero makes closesocket drop unsent data and reset the
  // connection instead of ending it in order.
  const linger reset{1, 0};
  ::setsockopt(Handle(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset),
               sizeof reset);
}

long Send(Socket socket, const char* bytes, std::size_t size) {
  return ::send(Handle(socket), bytes, static_cast<int>(size), 0);
}

long Receive(Socket socket, char* buffer, std::size_t size) {
  // Zero means that the other side has ended its sending in order, a negative value that the call
  // failed.
  return ::recv(Handle(socket), buffer, static_cast<int>(size), 0);
}

void Wait(Waiter* waiters, std::size_t count) {
  std::vector<WSAPOLLFD> polls(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Each waiter is watched for one direction only, writing or reading.
    polls[i] = {Handle(waiters[i].socket),
                static_cast<SHORT>(waiters[i].writable ? POLLWRNORM : POLLRDNORM), 0};
  }
  // The negative timeout means no time limit: the call returns when at least one socket has
  // something to report.
  WSAPoll(polls.data(), static_cast<ULONG>(polls.size()), -1);
  for (std::size_t i = 0; i < count; ++i) {
    waiters[i].ready = (polls[i].revents & (POLLRDNORM | POLLWRNORM)) != 0;
    // Winsock reports these states without being asked for them. A waiter can be ready and broken
    // at once, for example when data is left to read after a hang-up.
    waiters[i].broken = (polls[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
  }
}

}  // namespace loopback
