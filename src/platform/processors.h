#pragma once

namespace platform {

// Number of logical processors the system reported when the program started
// (read once; at least 1).
unsigned LogicalProcessorCount();

}  // namespace platform
