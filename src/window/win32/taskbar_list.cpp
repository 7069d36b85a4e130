/*
 * Drives the progress bar on a window's taskbar button through the shell. Create hands out an
 * object only once HrInit has succeeded, so both setters can use the list without a null check.
 */
#include "window/win32/taskbar_list.h"

#include <algorithm>

namespace {

// The shell takes unsigned counts: -1 cast directly would become 18446744073709551615, while
// clamped first it becomes 0.
ULONGLONG NotNegative(std::int64_t value) {
  return static_cast<ULONGLONG>(std::max<std::int64_t>(value, 0));
}

}  // namespace

std::unique_ptr<TaskbarList> TaskbarList::Create(HWND button) {
  std::unique_ptr<TaskbarList> taskbar(new TaskbarList(button, nullptr));
  if (!taskbar->com_.Ready()) return nullptr;
  HRESULT result = S_OK;
  taskbar->list_ =
      platform::CreateComObject<ITaskbarList3>(CLSID_TaskbarList, IID_ITaskbarList3, result);
  if (!taskbar->list_ || FAILED(taskbar->list_->HrInit())) return nullptr;
  return taskbar;
}

bool TaskbarList::SetState(TaskbarState state) {
  return SUCCEEDED(list_->SetProgressState(
      button_, state == TaskbarState::Normal ? TBPF_NORMAL : TBPF_NOPROGRESS));
}

bool TaskbarList::SetValue(std::int64_t position, std::int64_t max) {
  return SUCCEEDED(list_->SetProgressValue(button_, NotNegative(position), NotNegative(max)));
}
