#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/binding/fields.h"
#include "platform/message_box.h"

// Progress state of the application's taskbar button.
enum class TaskbarState { NoProgress, Normal };

// The engine's only way to the window. Unless a comment says otherwise, an
// operation is called on an engine thread (worker or checker), runs on the
// window's thread, and returns after it has run there. The window's thread
// therefore must never wait for a running worker.
class WindowBinding {
 public:
  virtual ~WindowBinding() = default;

  // Pushes every flagged item of `fields` to its control, in the order file
  // position, file max, total position (then the taskbar value from the total
  // bar as it stands), total max, status, download and speed texts, clearing
  // each flag right after its item.
  virtual void ApplyFields(Fields& fields) = 0;
  // Start button first, then Full check.
  virtual void SetButtonsEnabled(bool enabled) = 0;
  // The status label's Tag (status Tag protocol of the text catalogue).
  virtual void SetStatusId(int tag) = 0;
  // Both transfer lines (download and speed) visible or both hidden.
  virtual void ShowTransferLabels(bool visible) = 0;
  virtual void ShowSpeedLabel() = 0;
  // Skipped when the window has no taskbar interface.
  virtual void SetTaskbarState(TaskbarState state) = 0;
  // The total bar's maximum as the control holds it now.
  virtual std::int64_t TotalMax() = 0;

  // For a checker thread: sets the total bar's position to the value `index`
  // holds when the operation runs. With wait = false it is only posted and
  // the caller goes on at once.
  virtual void ShowCheckProgress(std::shared_ptr<const std::atomic<std::int64_t>> index,
                                 bool wait) = 0;

  // A modal message box with no owner window. Runs on the calling thread,
  // which waits until the box is closed; the window stays responsive.
  void Report(const std::u16string& text, const std::u16string& caption,
              platform::MessageIcon icon) {
    platform::ShowMessage(text, caption, icon);
  }

  // Runs on the calling thread. Asks the application to end its message loop.
  virtual void QuitApplication() = 0;
  // Runs on the calling thread. The launcher ends the process at once with
  // the code and never returns; a front end that cannot end mid-run (tests)
  // records the code and returns, and the engine then stops the run.
  virtual void EndProcess(int exitCode) = 0;
};
