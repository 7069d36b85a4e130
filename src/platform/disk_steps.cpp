/*
 * Passes disk steps to one process-wide observer, if installed.
 */
#include "platform/disk_steps.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<DiskStepObserver*> observer{nullptr};

}  // namespace

void ObserveDiskSteps(DiskStepObserver* installed) {
  observer.store(installed, std::memory_order_release);
}

void TellDiskStep(DiskStep step, const std::string& name) {
  // Loaded once, so a concurrent uninstall cannot turn the pointer null between test and call.
  if (DiskStepObserver* current = observer.load(std::memory_order_acquire)) {
    current->Performed(step, name);
  }
}

}  // namespace platform
