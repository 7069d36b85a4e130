#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/manifest/file_record.h"
#include "platform/root_folder.h"

class WindowBinding;

// How a check decides about an existing file that is not "once" (critical
// files are always hashed).
enum class CheckMode {
  Full,          // every file hashed
  Quick,         // a file not newer than the stored timestamp taken as current
  CriticalOnly,  // every other file downloaded
};

// One checker of the check phase, running from its construction. The
// checkers of a phase share the work list and the next index under one lock:
// each takes the next entry, compares it with the local file and marks it
// current by setting its size to zero. An entry of size zero (the end marker,
// or a manifest entry of size zero) is taken without advancing the next
// index, so every checker stops there.
class TCheckerThread {
 public:
  // Entries whose file exists and that are not "once" are decided by `mode`,
  // against storedTimestamp in a quick check. Entry paths resolve beneath
  // root; nothing outside it is opened, and nothing is opened in a way that
  // could wait (a named pipe, a device).
  TCheckerThread(WindowBinding& totalBar, std::mutex& lock, std::uint32_t& nextIndex,
                 std::vector<File>& list, const platform::RootFolder& root, CheckMode mode,
                 double storedTimestamp);
  // Waits for the thread if WaitFor has not.
  ~TCheckerThread();
  TCheckerThread(const TCheckerThread&) = delete;
  TCheckerThread& operator=(const TCheckerThread&) = delete;

  // Waits until the checker has stopped; raises the exception that ended it, if any.
  void WaitFor();

 private:
  void Run();
  void Execute();
  // True when the entry's file is current; sets entry.localMd5 when it hashed
  // one that is not.
  bool IsCurrent(File& entry);

  WindowBinding& totalBar_;
  std::mutex& lock_;
  std::uint32_t& nextIndex_;  // guarded by lock_
  std::vector<File>& list_;
  const platform::RootFolder& root_;
  const CheckMode mode_;
  const double storedTimestamp_;
  // Shared with the progress calls posted to the window, which read it when
  // they run, possibly after this checker is gone.
  const std::shared_ptr<std::atomic<std::int64_t>> currentIndex_ =
      std::make_shared<std::atomic<std::int64_t>>(0);
  std::exception_ptr failure_;
  std::thread thread_;  // last: starts once every other member is set
};
