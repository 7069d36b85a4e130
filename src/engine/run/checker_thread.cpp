#include "engine/run/checker_thread.h"

#include <array>
#include <utility>

#include "engine/binding/window_binding.h"
#include "engine/run/download_phase.h"
#include "engine/run/fetch/large_entry_fetch.h"
#include "engine/run/file_md5.h"
#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "platform/utf8_path.h"

TCheckerThread::TCheckerThread(WindowBinding& totalBar, std::mutex& lock, std::uint32_t& nextIndex,
                               std::vector<File>& list, const platform::RootFolder& root,
                               CheckMode mode, double storedTimestamp)
    : totalBar_(totalBar),
      lock_(lock),
      nextIndex_(nextIndex),
      list_(list),
      root_(root),
      mode_(mode),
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
    if (!IsCurrent(entry)) continue;
    // Bytes a broken run saved for a large entry are of no more use.
    if (MayBeFetchedAlone(entry)) {
      for (const char* suffix : kSavedStreamSuffixes) {
        root_.Remove(platform::ResolveClientPath({}, entry.path) += suffix);
      }
    }
    entry.size = 0;
  }
}

bool TCheckerThread::IsCurrent(File& entry) {
  const std::filesystem::path relative = platform::ResolveClientPath({}, entry.path);
  // A path that leads outside the root counts as missing: the download then
  // refuses to write there and says why. A folder in the way is no file.
  unsigned mode = 0;
  if (root_.TargetMode(relative, mode) != 0) return false;
  if (entry.once) return true;
  // A file the site offers patches for is hashed even by a quick check: its
  // digest picks the patch.
  const bool patchable = mode_ == CheckMode::Quick && !entry.patches.empty();
  if (entry.critical || mode_ == CheckMode::Full || patchable) {
    if (!entry.critical && patchable && entry.timestamp <= storedTimestamp_) return true;
    totalBar_.ShowCheckProgress(currentIndex_, true);
    platform::FileHandle file = root_.OpenForReading(relative);
    // Something that is no regular file (a named pipe, a device) is not
    // read, so that it cannot hold the check up; it is downloaded.
    if (!file.IsOpen() && file.Error() == platform::kNotARegularFile) return false;
    if (!file.IsOpen()) {
      platform::ShowMessage(platform::Utf8ToUtf16(platform::PathToUtf8(root_.path() / relative)) +
                                u"\n" + platform::SystemErrorText(file.Error()),
                            platform::DecimalText(file.Error()), platform::MessageIcon::None);
      return false;
    }
    std::array<std::uint8_t, 16> digest{};
    if (!ComputeMd5(file, digest)) return false;
    if (digest == entry.hash) return true;
    entry.localMd5 = digest;
    return false;
  }
  if (mode_ != CheckMode::Quick) return false;
  // Not hashed, whatever the content. A NaN timestamp compares false: download.
  return entry.timestamp <= storedTimestamp_;
}
