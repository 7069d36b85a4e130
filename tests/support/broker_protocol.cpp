/*
 * Sends and receives lists of strings over a loopback socket. Send joins count, lengths and bytes
 * into one buffer, so {"ok", "80"} goes out as "2\n2\nok2\n80"; Receive reads it back in the same
 * order and gives up at the first number or part it cannot read.
 */
#include "support/broker_protocol.h"

namespace broker {

namespace {

// A decimal number ended by "\n"; nothing on anything else.
std::optional<std::size_t> ReceiveNumber(loopback::Socket socket) {
  std::size_t value = 0;
  // Takes one to 12 digits. A newline before any digit fails the range check below, and a
  // thirteenth digit is refused.
  for (int digits = 0;; ++digits) {
    char c = 0;
    if (!loopback::ReceiveAll(socket, &c, 1)) return std::nullopt;
    if (c == '\n' && digits > 0) return value;
    if (c < '0' || c > '9' || digits == 12) return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
}

}  // namespace

bool Send(loopback::Socket socket, const std::vector<std::string>& message) {
  std::string bytes = std::to_string(message.size()) + "\n";
  for (const std::string& part : message) bytes += std::to_string(part.size()) + "\n" + part;
  return loopback::SendAll(socket, bytes);
}

std::optional<std::vector<std::string>> Receive(loopback::Socket socket) {
  const std::optional<std::size_t> count = ReceiveNumber(socket);
  if (!count) return std::nullopt;
  std::vector<std::string> message;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::optional<std::size_t> size = ReceiveNumber(socket);
    if (!size) return std::nullopt;
    std::string part(*size, '\0');
    if (!loopback::ReceiveAll(socket, part.data(), part.size())) return std::nullopt;
    message.push_back(std::move(part));
  }
  return message;
}

}  // namespace broker
