/*
 * Hands tasks over to the thread that made the object. Post pairs each queued task with one
 * message to a hidden window, whose procedure takes one task per message. Run adds a promise to
 * wait on, so from another thread it returns only if the owning thread keeps dispatching messages.
 */
#include "window/win32/win32_window_thread.h"

#include <exception>
#include <future>

#include "platform/exception.h"
#include "window/win32/last_error.h"

namespace {

constexpr wchar_t kWindowClass[] = L"TarnwickWindowThread";
constexpr UINT kRunNextMessage = WM_APP + 1;

}  // namespace

Win32WindowThread::Win32WindowThread() : threadId_(GetCurrentThreadId()) {
  WNDCLASSEXW description{};
  description.cbSize = sizeof(description);
  description.lpfnWndProc = &WindowProcedure;
  description.hInstance = GetModuleHandleW(nullptr);
  description.lpszClassName = kWindowClass;
  // A second thread object of the process finds the class registered.
  RegisterClassExW(&description);
  // The this pointer passed last comes back in WM_NCCREATE, where the window procedure stores it
  // for later messages.
  window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            description.hInstance, this);
  if (!window_) ThrowLastError("CreateWindowExW (the window thread)");
}

Win32WindowThread::~Win32WindowThread() {
  DestroyWindow(window_);
}

void Win32WindowThread::Run(std::function<void()> task) {
  // Waiting here for a posted task would block the very loop that has to run it, so the task runs
  // at once, ahead of those still queued.
  if (GetCurrentThreadId() == threadId_) {
    task();
    return;
  }
  std::promise<void> done;
  std::future<void> ran = done.get_future();
  // Capturing by reference works because Run stays in get() until the promise is set, by value or
  // by exception.
  Post([&task, &done] {
    try {
      task();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  ran.get();
}

void Win32WindowThread::Post(std::function<void()> task) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
  }
  PostMessageW(window_, kRunNextMessage, 0, 0);
}

void Win32WindowThread::RunNext() {
  std::function<void()> task;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return;
    // The task is moved out and the lock released before it runs, so a task may itself call Post
    // without locking the mutex twice.
    task = std::move(queue_.front());
    queue_.pop_front();
  }
  // Nothing may leave a window procedure by an exception.
  try {
    task();
  } catch (const std::exception& error) {
    platform::ShowException(error);
  }
}

LRESULT CALLBACK Win32WindowThread::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  } else if (message == kRunNextMessage) {
    auto* thread = reinterpret_cast<Win32WindowThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (thread) thread->RunNext();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
