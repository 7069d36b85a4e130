#pragma once

#include "engine/binding/window_binding.h"
#include "engine/binding/window_controls.h"
#include "engine/binding/window_thread.h"

// The window binding over a window thread and its controls: every operation
// crosses to the window's thread and acts on the controls there. Front ends
// (the launcher window, update-cli, tests) supply the thread, the controls and
// the two application-level operations.
class DispatchingBinding : public WindowBinding {
 public:
  DispatchingBinding(WindowThread& thread, WindowControls& controls)
      : thread_(thread), controls_(controls) {}

  void ApplyFields(Fields& fields) override;
  void SetButtonsEnabled(bool enabled) override;
  void SetStatusId(int tag) override;
  void ShowTransferLabels(bool visible) override;
  void ShowSpeedLabel() override;
  void SetTaskbarState(TaskbarState state) override;
  std::int64_t TotalMax() override;
  void ShowCheckProgress(std::shared_ptr<const std::atomic<std::int64_t>> index,
                         bool wait) override;

 protected:
  WindowThread& thread_;
  WindowControls& controls_;
};
