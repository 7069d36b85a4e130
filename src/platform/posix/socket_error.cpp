/*
 * Words socket errors through SystemErrorText, since they are errno values too.
 */
#include "platform/socket_error.h"

#include "platform/root_folder.h"

namespace platform {

std::u16string SocketErrorText(long error) {
  return SystemErrorText(static_cast<int>(error));
}

}  // namespace platform
