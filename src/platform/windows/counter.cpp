#include "platform/counter.h"

#include <windows.h>

namespace platform {

std::int64_t QueryCounter() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);  // never fails on Windows XP and later
  return now.QuadPart;
}

std::int64_t CounterFrequency() {
  // Fixed at boot: read once.
  static const std::int64_t frequency = [] {
    LARGE_INTEGER ticks{};
    QueryPerformanceFrequency(&ticks);
    return ticks.QuadPart > 0 ? ticks.QuadPart : std::int64_t{1};
  }();
  return frequency;
}

}  // namespace platform
