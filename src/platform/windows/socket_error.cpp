/*
 * Words a socket error through WindowsErrorText, as Winsock codes are system error codes.
 */
#include "platform/socket_error.h"

#include "platform/windows/windows_error.h"

namespace platform {

std::u16string SocketErrorText(long error) {
  return WindowsErrorText(static_cast<DWORD>(error));
}

}  // namespace platform
