/*
 * Maps the loopback calls onto BSD sockets and poll. Failures come back as kNone or a negative
 * count and are not thrown, so callers must check each result. Sockets are opened close-on-exec,
 * so programs the tests start do not inherit them and hold connections open.
 */
#include "support/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace loopback {

namespace {

sockaddr_in Address(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int Fd(Socket socket) {
  return static_cast<int>(socket);
}

}  // namespace

Socket Listen(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNone;
  // Port 0 lets the system choose a free port; getsockname then tells which one it took. The
  // caller's port is written only on success.
  sockaddr_in address = Address(0);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return kNone;
  }
  port = ntohs(address.sin_port);
  return fd;
}

Socket Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNone;
  const sockaddr_in address = Address(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return kNone;
  }
  return fd;
}

Socket Accept(Socket listener) {
  // The accepted socket does not inherit close-on-exec from the listener, so the flag is given
  // again.
  const int fd = ::accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
  return fd < 0 ? kNone : fd;
}

void Close(Socket socket) {
  if (socket != kNone) ::close(Fd(socket));
}

void ResetOnClose(Socket socket) {
  // Lingering switched on with a time of zero makes close drop unsent data and reset the
  // connection.
  const linger reset{1, 0};
  ::setsockopt(Fd(socket), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

long Send(Socket socket, const char* bytes, std::size_t size) {
  // A peer that left makes the send fail instead of raising SIGPIPE.
  return ::send(Fd(socket), bytes, size, MSG_NOSIGNAL);
}

long Receive(Socket socket, char* buffer, std::size_t size) {
  return ::recv(Fd(socket), buffer, size, 0);
}

void Wait(Waiter* waiters, std::size_t count) {
  std::vector<pollfd> polls(count);
  for (std::size_t i = 0; i < count; ++i) {
    polls[i] = {Fd(waiters[i].socket), static_cast<short>(waiters[i].writable ? POLLOUT : POLLIN),
                0};
  }
  // A signal can interrupt the wait; with no time limit it can simply start over.
  while (::poll(polls.data(), polls.size(), -1) < 0 && errno == EINTR) {
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Both flags can be set at once, as when a peer hangs up with data still unread. An orderly
    // end may show as readable alone, with the next receive returning 0.
    waiters[i].ready = (polls[i].revents & (POLLIN | POLLOUT)) != 0;
    // poll reports these three conditions without being asked for them.
    waiters[i].broken = (polls[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
  }
}

}  // namespace loopback
