#pragma once

#include "platform/file.h"

namespace platform {

// The descriptor of an open file.
inline int Descriptor(const FileHandle& file) {
  return static_cast<int>(file.Native());
}

}  // namespace platform
