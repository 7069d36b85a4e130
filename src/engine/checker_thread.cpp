#include "engine/checker_thread.h"

#include <array>
#include <utility>

#include "engine/file_md5.h"
#include "engine/window_binding.h"
#include "platform/client_path.h"
#include "platform/file.h"

TCheckerThread::TCheckerThread(WindowBinding& totalBar, std::mutex& lock, std::uint32_t& nextIndex,
                               std::vector<File>& list, std::filesystem::path clientRoot, int quick,
                               double storedTimestamp)
    : totalBar_(totalBar),
      lock_(lock),
      nextIndex_(nextIndex),
      list_(list),
      clientRoot_(std::move(clientRoot)),
      quick_(quick),
      storedTimestamp_(storedTimestamp),
      thread_(&TCheckerThread::Run, this) {}

TCheckerThread::~TCheckerThread() {
  if (thread_.joinable()) thread_.join();
}

void TCheckerThread::WaitFor() {
  thread_.join();
  if (failure_) std::rethrow_exception(failure_);
}

// An exception must not escape a std::thread (that ends the process); it is
// kept for WaitFor, which hands it to the worker.
void TCheckerThread::Run() {
  try {
    Execute();
  } catch (...) {
    failure_ = std::current_exception();
  }
}

void TCheckerThread::Execute() {
  for (;;) {
    std::uint32_t index = 0;
    bool stop = false;
    {
      const std::lock_guard guard(lock_);
      index = nextIndex_;
      currentIndex_->store(index);
      stop = list_[index].size == 0;
      if (!stop) nextIndex_ = index + 1;
      totalBar_.ShowCheckProgress(currentIndex_, false);
    }
    if (stop) return;
    // Only this checker took the entry, so its mark needs no lock.
    File& entry = list_[index];
    if (IsCurrent(entry)) entry.size = 0;
  }
}

bool TCheckerThread::IsCurrent(const File& entry) {
  const std::filesystem::path path = platform::ResolveClientPath(clientRoot_, entry.path);
  if (!platform::FileExists(path)) return false;
  if (entry.once) return true;
  if (entry.critical || quick_ == 0) {
    totalBar_.ShowCheckProgress(currentIndex_, true);
    std::array<std::uint8_t, 16> digest{};
    return ComputeFileMd5(path, digest) && digest == entry.hash;
  }
  if (quick_ != 1) return false;
  // Not hashed, whatever the content. A NaN timestamp compares false: download.
  return entry.timestamp <= storedTimestamp_;
}
