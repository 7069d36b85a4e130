#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/loopback_socket.h"

// The messages between the Windows test programs and the server broker, a
// Linux program of the tests that starts servers and runs host tools for
// them (tests/wine/). A message is a list of strings: its count, then each
// string's length and bytes, the numbers in decimal, each ended by "\n".
//
// Requests and their replies ("ok" and values, or "error" and why):
//   php ROOT ROUTER LOG      -> ok PORT; the server lives until the client
//                               sends "stop" (answered "ok") or leaves
//   run FOLDER PROGRAM ARG.. -> ok EXIT-CODE STDOUT STDERR
//   symlink TARGET LINK      -> ok
//   remove FOLDER            -> ok; the folder and all in it, links not followed
// Paths are the Linux side's.
namespace broker {

// The environment variable that holds the broker's port.
constexpr const char* kPortVariable = "LAUNCHER_TEST_BROKER";

bool Send(loopback::Socket socket, const std::vector<std::string>& message);
// The next message; nothing when the connection ended or broke first.
std::optional<std::vector<std::string>> Receive(loopback::Socket socket);

}  // namespace broker
