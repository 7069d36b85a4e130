// A FileHandle's ownership, alike on every system; opening, reading and
// writing are in posix/ and windows/.
#include "platform/file.h"

namespace platform {

FileHandle::~FileHandle() {
  Close();
}

FileHandle::FileHandle(FileHandle&& other) noexcept : handle_(other.handle_), error_(other.error_) {
  other.handle_ = kNoHandle;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    error_ = other.error_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

}  // namespace platform
