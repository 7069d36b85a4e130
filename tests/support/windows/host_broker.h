#pragma once

#include <string>
#include <vector>

#include "support/loopback_socket.h"

// Requests to the server broker on the Linux side (support/broker_protocol.h),
// whose port the test runner puts into the environment.

// A connection to the broker; throws when it is not running.
loopback::Socket ConnectToBroker();
// Sends a request and returns the reply's values after "ok"; throws when the
// connection breaks or the broker answers with an error.
std::vector<std::string> AskBroker(loopback::Socket connection,
                                   const std::vector<std::string>& request);
// The same on a connection of its own, closed after the reply.
std::vector<std::string> AskBroker(const std::vector<std::string>& request);
