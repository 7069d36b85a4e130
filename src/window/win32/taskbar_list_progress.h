#pragma once

#include <cstdint>
#include <memory>

#include "window/taskbar_progress.h"
#include "window/win32/taskbar_list.h"

// The form's taskbar progress on the background window's taskbar button. A
// change the shell does not take shows nothing, which is all it could do.
class TaskbarListProgress final : public TaskbarProgress {
 public:
  explicit TaskbarListProgress(std::unique_ptr<TaskbarList> list) : list_(std::move(list)) {}

  void SetState(TaskbarState state) override { list_->SetState(state); }
  void SetValue(std::int64_t position, std::int64_t max) override {
    list_->SetValue(position, max);
  }

 private:
  std::unique_ptr<TaskbarList> list_;
};
