#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/curl_handle.h"
#include "engine/download_settings.h"
#include "engine/fields.h"
#include "engine/file_record.h"
#include "platform/file.h"
#include "platform/message_box.h"

class Texts;
class WindowBinding;
class StreamDecoder;

// One complete update of the client folder on a thread of its own: fetch and
// parse the manifest, update the launcher itself, verify the local files,
// download what is missing or outdated, record the newest timestamp in
// data.dat, and enable Start and Full check. The window owns the worker and
// deletes it when it starts the next one; only one worker runs at a time.
//
// The phases of the run (manifest progress, check, download, streaming
// writer, self-update) are units of their own that work on the run state
// below, always on the worker thread.
class TDownloaderThread {
 public:
  enum class Ending {
    Running,      // not started yet, or still running
    EndPhase,     // the run ended normally or after a reported failure
    Quitting,     // the launcher is being replaced and asked to quit
    ProcessExit,  // the run asked for the process to end (EndProcess)
    Exception,    // an exception escaped the run and was shown
  };

  // Created suspended. A base address that does not end with "/" is reported
  // and ends the process with exit code 1 (the worker then never runs).
  TDownloaderThread(const DownloadSettings& settings, double& storedTimestamp);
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

  // ---- Run state, used by the phases on the worker thread ----
  DownloadSettings settings;
  double& storedTimestampRef;
  std::string manifestBuffer;    // body of files.xml
  std::string requestAddress;    // address of the current request
  File* currentEntry = nullptr;  // entry being downloaded; the writer advances it
  std::int64_t transferStart = 0;
  std::int64_t counterFrequency = 0;
  std::int64_t counterNow = 0;
  std::int64_t bytesReceived = 0;
  std::int64_t bytesToReceive = 0;
  std::int64_t bytesAtSample = 0;
  platform::FileHandle file;  // output file of the streaming writer
  int lastBzResult = 0;
  bool buttonsEnabled = true;
  Fields fields;
  CurlEasyHandle transfer;                 // the run's transfer handle
  std::unique_ptr<StreamDecoder> decoder;  // decompressor + digest of the writer
  // Set by the writer when an entry's digest did not match; such a run does
  // not advance data.dat, so the next quick check still repairs the file.
  bool hashMismatch = false;
  // An exception raised inside a libcurl callback, raised again once the
  // transfer has returned (see transfer.h).
  std::exception_ptr pendingError;

  WindowBinding& Binding() const { return *settings.binding; }
  // Text id n of the current language (one locked lookup).
  std::u16string Text(int id) const;
  void SetStatus(int id);  // status Tag n and text n, applied with the next ApplyFields
  void SetStatus(int id, const std::u16string& argument);  // Tag -n, text n + argument
  void Report(const std::u16string& text, const std::u16string& caption,
              platform::MessageIcon icon);
  // The name a first downloaded entry must have to be written as ".new".
  std::u16string LauncherFileName() const;

 private:
  void Execute();
  void RunGuarded();
  // How a run that reaches the end phase went: the downloads completed, or a
  // reported failure ended it before them.
  enum class RunResult { Completed, Failed };
  void EndPhase(RunResult result);

  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<Ending> ending_{Ending::Running};
  bool startable_ = true;
  bool curlInitialized_ = false;
  std::atomic<bool> inStep_{false};
};
