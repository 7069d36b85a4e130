#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "engine/binding/window_thread.h"

// The engine's way onto the windows' thread on Win32: one queue of tasks,
// and a message posted to a message-only window of that thread for each, so
// that the thread's message loop (a message box's too) runs them in the
// order they came. Run waits until its task has run there; a task's
// exception goes back to the thread that ran Run, and one of a posted task
// is shown in the error box. Made and destroyed on the windows' thread;
// Run and Post may be called from any thread while it lives.
class Win32WindowThread final : public WindowThread {
 public:
  Win32WindowThread();
  ~Win32WindowThread() override;
  Win32WindowThread(const Win32WindowThread&) = delete;
  Win32WindowThread& operator=(const Win32WindowThread&) = delete;

  void Run(std::function<void()> task) override;
  void Post(std::function<void()> task) override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Runs the oldest queued task, if any.
  void RunNext();

  DWORD threadId_;
  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};
