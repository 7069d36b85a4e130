#pragma once

#include <string>

namespace platform {

// The system's words for the error of a socket call, as libcurl reports it
// (CURLINFO_OS_ERRNO): an errno value on POSIX systems, a Winsock error on
// Windows ("Connection refused").
std::u16string SocketErrorText(long error);

}  // namespace platform
