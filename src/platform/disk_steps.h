#pragma once

#include <string>

namespace platform {

// The steps of writing that decide what a power cut keeps, told in the order
// they are performed, so that a test can check that order: a file the run
// wrote must be on the disk before data.dat vouches for it. Nothing observes
// them in the programs.
enum class DiskStep {
  Renamed,        // a written file moved over its target; name: the target's
  FileFlushed,    // one file's content on the disk; name: that file's
  FolderFlushed,  // a folder's entries on the disk; name: the file whose rename it keeps
  WritesFlushed,  // everything written beneath a client folder on the disk; name: ""
};

class DiskStepObserver {
 public:
  virtual ~DiskStepObserver() = default;
  // Called on the thread that performed the step, once it has succeeded.
  virtual void Performed(DiskStep step, const std::string& name) = 0;
};

// Installs the observer for the whole process; nullptr removes it.
void ObserveDiskSteps(DiskStepObserver* observer);

// Tells the observer, when there is one, of a step performed.
void TellDiskStep(DiskStep step, const std::string& name);

}  // namespace platform
