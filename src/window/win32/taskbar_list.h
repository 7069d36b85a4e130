#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <shobjidl.h>

#include <cstdint>
#include <memory>

#include "engine/binding/window_binding.h"
#include "platform/windows/com.h"

// The progress shown on a window's taskbar button (ITaskbarList3). Created,
// used and destroyed on the thread of that window.
class TaskbarList {
 public:
  // Null when the shell has no taskbar interface to give (ITaskbarList3
  // cannot be created or refuses to start): the window then has no taskbar.
  static std::unique_ptr<TaskbarList> Create(HWND button);

  // Both return whether the shell took the change; a button that shows no
  // progress is nothing to report, so callers may leave it at that.
  bool SetState(TaskbarState state);
  // The button's bar at position of max, as they are; a negative value
  // counts as 0.
  bool SetValue(std::int64_t position, std::int64_t max);

 private:
  TaskbarList(HWND button, platform::ComPointer<ITaskbarList3> list)
      : button_(button), list_(std::move(list)) {}

  // Declared before the list, which is released before COM is left.
  platform::ComForThisThread com_;
  HWND button_;
  platform::ComPointer<ITaskbarList3> list_;
};
