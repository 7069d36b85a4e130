#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// One running launcher per launcher file (and so per client folder). The
// first start holds a named mutex and a message-only window, both named after
// the launcher's full path; a later start finds the mutex taken, lets the
// running one take the foreground, posts its window a message and goes away.
class SingleInstance {
 public:
  // Runs on the thread that claimed, which must be the one that destroys.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Claims the launcher file for this process: onLaterStart runs on the
  // calling thread, from its message loop, each time another start of it asks
  // for the front. Null when a launcher of that file runs already; it has
  // been asked for the front then.
  static std::unique_ptr<SingleInstance> Claim(const std::filesystem::path& launcherPath,
                                               std::function<void()> onLaterStart);

  // The name of a launcher file's mutex (after "Local\") and window: the same
  // for every spelling of its full path that Windows takes for the same file
  // (letter case, "/" or "\", "." and ".." steps).
  static std::wstring InstanceName(const std::filesystem::path& launcherPath);

 private:
  SingleInstance(HANDLE mutex, std::function<void()> onLaterStart)
      : mutex_(mutex), onLaterStart_(std::move(onLaterStart)) {}
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HANDLE mutex_;
  HWND window_ = nullptr;
  std::function<void()> onLaterStart_;
};
