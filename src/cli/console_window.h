#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "engine/binding/dispatching_binding.h"
#include "engine/binding/queue_window_thread.h"
#include "engine/binding/window_controls.h"

// The launcher window's controls on a console: each new status text is one
// line on standard output; on a terminal a one-line progress display (bars,
// amounts, speed) is kept up to date on standard error.
class ConsoleControls final : public WindowControls {
 public:
  explicit ConsoleControls(bool showProgress) : showProgress_(showProgress) {}
  // Clears the progress line, if one is shown, so that other output starts
  // on a line of its own.
  void ClearProgressLine();

  void SetFilePosition(std::int64_t value) override;
  void SetFileMax(std::int64_t value) override;
  void SetTotalPosition(std::int64_t value) override;
  void SetTotalMax(std::int64_t value) override;
  std::int64_t TotalPosition() const override { return totalPosition_; }
  std::int64_t TotalMax() const override { return totalMax_; }
  void SetStatusCaption(const std::u16string& text) override;
  void SetStatusTag(int) override {}
  void SetDownloadCaption(const std::u16string& text) override;
  void SetSpeedCaption(const std::u16string& text) override;
  void SetDownloadLabelVisible(bool visible) override;
  void SetSpeedLabelVisible(bool visible) override;
  void SetStartEnabled(bool) override {}
  void SetFullCheckEnabled(bool) override {}
  bool HasTaskbar() const override { return false; }
  void SetTaskbarProgress(std::int64_t, std::int64_t) override {}
  void SetTaskbarState(TaskbarState) override {}

 private:
  void Redraw();

  const bool showProgress_;
  bool lineShown_ = false;
  std::int64_t lastDraw_ = 0;
  // The window description's values before the first run.
  std::int64_t filePosition_ = 0, fileMax_ = 100, totalPosition_ = 0, totalMax_ = 100;
  std::u16string status_, download_, speed_;
  bool downloadVisible_ = false, speedVisible_ = false;
};

// The window binding of update-cli. For its lifetime, message boxes go to
// standard error as "CAPTION: TEXT" lines and never wait for a person.
class ConsoleWindow final : public DispatchingBinding {
 public:
  explicit ConsoleWindow(bool showProgress);
  ~ConsoleWindow() override;

  void QuitApplication() override {}
  // update-cli cannot end in the middle of a run: the code is kept and the
  // engine stops the run; main() turns it into the exit status.
  void EndProcess(int exitCode) override;
  std::optional<int> requestedExit() const;
  // Clears the progress line before the program ends.
  void Finish();

 private:
  ConsoleControls console_;
  QueueWindowThread windowThread_;
  mutable std::mutex lock_;
  std::optional<int> requestedExit_;
  platform::MessageSink previousSink_;
};
