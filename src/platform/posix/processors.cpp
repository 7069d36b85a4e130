#include "platform/processors.h"

#include <unistd.h>

namespace platform {
namespace {

unsigned ReadProcessorCount() {
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1u;
}

// Read once, when the program starts.
const unsigned processorCount = ReadProcessorCount();

}  // namespace

unsigned LogicalProcessorCount() {
  return processorCount;
}

}  // namespace platform
