#pragma once

#include <functional>
#include <memory>

#include "engine/binding/dispatching_binding.h"
#include "engine/binding/texts.h"
#include "engine/binding/window_controls.h"
#include "engine/binding/window_thread.h"
#include "window/main_form_controls.h"
#include "window/taskbar_progress.h"

// The worker's controls on the interactive window. Main thread only.
class FormWindowControls final : public WindowControls {
 public:
  // `taskbar` is the form's holder, which may stay empty; `texts` are the
  // form's, which tell where a status text's path begins.
  FormWindowControls(const MainFormControls& controls,
                     const std::unique_ptr<TaskbarProgress>& taskbar, const Texts& texts)
      : c_(controls), taskbar_(taskbar), texts_(texts) {}

  void SetFilePosition(std::int64_t value) override { c_.file_progress->SetPosition(value); }
  void SetFileMax(std::int64_t value) override { c_.file_progress->SetMax(value); }
  void SetTotalPosition(std::int64_t value) override { c_.total_progress->SetPosition(value); }
  void SetTotalMax(std::int64_t value) override { c_.total_progress->SetMax(value); }
  std::int64_t TotalPosition() const override { return c_.total_progress->Position(); }
  std::int64_t TotalMax() const override { return c_.total_progress->Max(); }
  void SetStatusCaption(const std::u16string& text) override;
  void SetStatusTag(int tag) override { c_.lblStatus->SetTag(tag); }
  void SetDownloadCaption(const std::u16string& text) override {
    c_.downloadStatus->SetCaption(text);
  }
  void SetSpeedCaption(const std::u16string& text) override { c_.speedStatus->SetCaption(text); }
  void SetDownloadLabelVisible(bool visible) override { c_.downloadStatus->SetVisible(visible); }
  void SetSpeedLabelVisible(bool visible) override { c_.speedStatus->SetVisible(visible); }
  void SetStartEnabled(bool enabled) override { c_.StartBtn->SetEnabled(enabled); }
  void SetFullCheckEnabled(bool enabled) override { c_.FullCheckBtn->SetEnabled(enabled); }
  bool HasTaskbar() const override { return taskbar_ != nullptr; }
  void SetTaskbarProgress(std::int64_t position, std::int64_t max) override {
    taskbar_->SetValue(position, max);
  }
  void SetTaskbarState(TaskbarState state) override { taskbar_->SetState(state); }

 private:
  const MainFormControls& c_;
  const std::unique_ptr<TaskbarProgress>& taskbar_;
  const Texts& texts_;
};

// The window binding of the launcher: the engine's calls cross to the main
// thread (the toolkit's WindowThread) and act on the interactive window's
// controls.
class FormBinding final : public DispatchingBinding {
 public:
  // quit queues the end of the toolkit's message loop; endProcess ends the
  // process at once with the code (tests record both instead).
  FormBinding(WindowThread& windowThread, const MainFormControls& controls,
              const std::unique_ptr<TaskbarProgress>& taskbar, const Texts& texts,
              std::function<void()> quit, std::function<void(int)> endProcess)
      : DispatchingBinding(windowThread, formControls_),
        formControls_(controls, taskbar, texts),
        quit_(std::move(quit)),
        endProcess_(std::move(endProcess)) {}

  void QuitApplication() override { quit_(); }
  void EndProcess(int exitCode) override { endProcess_(exitCode); }

 private:
  FormWindowControls formControls_;
  std::function<void()> quit_;
  std::function<void(int)> endProcess_;
};
