/*
 * Counts nanoseconds on the monotonic clock, hence the frequency of one billion; setting the wall
 * clock does not move it.
 */
#include "platform/counter.h"

#include <time.h>  // NOLINT(modernize-deprecated-headers): POSIX clock_gettime, CLOCK_MONOTONIC

namespace platform {

std::int64_t QueryCounter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t CounterFrequency() {
  return 1'000'000'000;
}

}  // namespace platform
