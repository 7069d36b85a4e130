#include "platform/processors.h"

#include <windows.h>

namespace platform {
namespace {

// Every processor group counts: GetSystemInfo would report only the calling
// thread's group (at most 64 processors).
unsigned ReadProcessorCount() {
  const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return active > 0 ? static_cast<unsigned>(active) : 1u;
}

// Read once, when the program starts.
const unsigned processorCount = ReadProcessorCount();

}  // namespace

unsigned LogicalProcessorCount() {
  return processorCount;
}

}  // namespace platform
