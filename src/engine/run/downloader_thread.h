#pragma once

#include <atomic>
#include <thread>

#include "engine/run/download_settings.h"

struct UpdateRun;

// One complete update of the client folder on a thread of its own: fetch and
// parse the manifest, update the launcher itself, verify the local files,
// download what is missing or outdated, record the newest timestamp in
// data.dat, and enable Start and Full check. The window owns the worker and
// deletes it when it starts the next one; only one worker runs at a time.
//
// The worker is the thread shell around one run: the run's state lives in an
// UpdateRun that the phases (manifest, self-update, check, download) take.
class TDownloaderThread {
 public:
  enum class Ending {
    Running,      // not started yet, or still running
    EndPhase,     // the run ended normally or after a reported failure
    Quitting,     // the launcher is being replaced and asked to quit
    ProcessExit,  // the run asked for the process to end (EndProcess)
    Exception,    // an exception escaped the run and was shown
  };

  // The lock file in the client root that one run holds for its whole length.
  static constexpr const char* kLockFileName = ".update.lock";

  // Created suspended. A base address that does not end with "/" is reported
  // and ends the process with exit code 1 (the worker then never runs).
  TDownloaderThread(DownloadSettings settings, double& storedTimestamp);
  // Waits for a running thread to end.
  ~TDownloaderThread();
  TDownloaderThread(const TDownloaderThread&) = delete;
  TDownloaderThread& operator=(const TDownloaderThread&) = delete;

  void Start();
  void WaitFor();
  // Asks the run to stop; looked at when the check phase starts.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  Ending ending() const { return ending_; }
  // True once the run has brought the client folder in step with the
  // manifest: every due entry written and matching its digest.
  bool ClientInStep() const { return inStep_; }

  // This run's own copy of what the window handed it.
  const DownloadSettings settings;

 private:
  void RunGuarded();
  void Execute();
  void Run(UpdateRun& run);
  // How a run that reaches the end phase went: the downloads completed, or a
  // reported failure ended it before them.
  enum class RunResult { Completed, Failed };
  void EndPhase(UpdateRun& run, RunResult result);
  void EndProcess(UpdateRun& run, int exitCode);

  double& storedTimestampRef_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<Ending> ending_{Ending::Running};
  bool startable_ = true;
  bool curlInitialized_ = false;
  std::atomic<bool> inStep_{false};
};
