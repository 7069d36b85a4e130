#pragma once

#include <cstdint>

#include "engine/binding/window_binding.h"

// The launcher's progress on its taskbar button (or whatever stands for it
// on the desktop): a state and a value. Each toolkit has its own; a window
// without one skips every taskbar step.
class TaskbarProgress {
 public:
  virtual ~TaskbarProgress() = default;
  virtual void SetState(TaskbarState state) = 0;
  virtual void SetValue(std::int64_t position, std::int64_t max) = 0;
};
