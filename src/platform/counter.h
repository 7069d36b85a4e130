#pragma once

#include <cstdint>

namespace platform {

// The high-resolution counter: ticks since an arbitrary start, and ticks per second.
std::int64_t QueryCounter();
std::int64_t CounterFrequency();

}  // namespace platform
