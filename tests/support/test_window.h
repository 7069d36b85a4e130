#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/binding/dispatching_binding.h"
#include "engine/binding/queue_window_thread.h"
#include "engine/binding/window_controls.h"

// The launcher window's controls as plain values, plus a log of every change
// in the order the window's thread made them ("status: Downloading updates list").
class RecordingControls final : public WindowControls {
 public:
  struct State {
    std::int64_t filePosition = 0, fileMax = 100, totalPosition = 0, totalMax = 100;
    std::string statusCaption = "Loading...", downloadCaption, speedCaption;
    int statusTag = 1;
    bool downloadVisible = false, speedVisible = false;
    bool startEnabled = false, fullCheckEnabled = false;
    std::optional<TaskbarState> taskbarState;
    std::vector<std::pair<std::int64_t, std::int64_t>> taskbarProgress;
  };

  explicit RecordingControls(bool hasTaskbar = true) : hasTaskbar_(hasTaskbar) {}

  State Snapshot() const;
  std::vector<std::string> Log() const;
  // The status captions in the order they were shown; empty ones, and one
  // shown again right after itself, left out.
  std::vector<std::string> StatusSequence() const;

  void SetFilePosition(std::int64_t value) override;
  void SetFileMax(std::int64_t value) override;
  void SetTotalPosition(std::int64_t value) override;
  void SetTotalMax(std::int64_t value) override;
  std::int64_t TotalPosition() const override;
  std::int64_t TotalMax() const override;
  void SetStatusCaption(const std::u16string& text) override;
  void SetStatusTag(int tag) override;
  void SetDownloadCaption(const std::u16string& text) override;
  void SetSpeedCaption(const std::u16string& text) override;
  void SetDownloadLabelVisible(bool visible) override;
  void SetSpeedLabelVisible(bool visible) override;
  void SetStartEnabled(bool enabled) override;
  void SetFullCheckEnabled(bool enabled) override;
  bool HasTaskbar() const override { return hasTaskbar_; }
  void SetTaskbarProgress(std::int64_t position, std::int64_t max) override;
  void SetTaskbarState(TaskbarState state) override;

 private:
  void Record(std::string entry);

  const bool hasTaskbar_;
  mutable std::mutex lock_;
  State state_;
  std::vector<std::string> log_;
};

// The window binding as tests see it: a real second "window" thread serving
// a queue, the recording controls, and the application-level requests kept.
class TestWindow final : public DispatchingBinding {
 public:
  explicit TestWindow(bool hasTaskbar = true);
  ~TestWindow() override;

  RecordingControls& controls() { return recording_; }
  WindowThread& windowThread() { return windowThread_; }
  // Waits until every task queued so far on the window's thread has run.
  void Drain();

  void QuitApplication() override;
  void EndProcess(int exitCode) override;
  bool quitRequested() const;
  std::optional<int> exitCode() const;

 private:
  RecordingControls recording_;
  QueueWindowThread windowThread_;
  mutable std::mutex lock_;
  bool quitRequested_ = false;
  std::optional<int> exitCode_;
};
