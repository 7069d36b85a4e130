#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "window/form_toolkit.h"
#include "window/main_form.h"
#include "window/pumped_window_thread.h"
#include "window/recorded_environment.h"

// A toolkit that shows nothing: it records what the forms ask of it.
class RecordingToolkit final : public FormToolkit {
 public:
  WindowThread& MainThread() override { return thread; }
  void Quit() override { ++quits; }
  void MinimizeWindows() override { ++minimizes; }
  void CloseMainWindow() override { ++closes; }
  bool RegisterFont(std::string_view) override {
    ++fonts;
    return true;
  }
  std::unique_ptr<TaskbarProgress> CreateTaskbar(const std::u16string&) override { return nullptr; }
  bool WindowsDisabled() const override { return disabled; }

  PumpedWindowThread thread;
  int quits = 0;
  int minimizes = 0;
  int closes = 0;
  int fonts = 0;
  // As while a modal box is up.
  bool disabled = false;
};

// The launcher's two forms of one start without any window: their
// behaviour alone, on a recording toolkit, in a recorded environment.
class HeadlessForms : public RecordedEnvironment {
 public:
  explicit HeadlessForms(const SettingsTexts& settings)
      : RecordedEnvironment(WithSettings(settings)) {}
  ~HeadlessForms() {
    WaitForWorker();
    interactive_.reset();
    background_.reset();
  }

  // Makes both forms and runs their creation handlers, as a start does.
  void Start() {
    background_ = std::make_unique<TMainForm>(Environment(), toolkit);
    background_->FormCreate();
    interactive_ = std::make_unique<TMainForm>(Environment(), toolkit, background_.get());
    interactive_->FormCreate();
    TickAnimations();
  }

  // Serves the main thread until the current worker has ended, the buttons'
  // animations ticking in between.
  void WaitForWorker() {
    if (!interactive_) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (interactive_->WorkerRunning() && std::chrono::steady_clock::now() < deadline) {
      toolkit.thread.Serve();
      TickAnimations();
    }
    toolkit.thread.Serve(std::chrono::milliseconds(0));
    TickAnimations();
  }

  // One tick of every button's animation, as a toolkit's timers give them.
  void TickAnimations() {
    for (const MainFormControls::Entry& entry : controls().list) {
      if (auto* button = dynamic_cast<skin::TImgBtn*>(entry.control.get())) button->OnTimer();
    }
  }

  TMainForm& background() { return *background_; }
  TMainForm& interactive() { return *interactive_; }
  MainFormControls& controls() { return interactive_->Controls(); }

  RecordingToolkit toolkit;

 private:
  std::unique_ptr<TMainForm> background_;
  std::unique_ptr<TMainForm> interactive_;
};
