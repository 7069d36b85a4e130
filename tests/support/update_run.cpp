/*
 * Runs one complete update against a recorded window and gathers everything a test may check. The
 * request is copied into the settings, the worker runs to its end, and the window is read only
 * after its queued tasks are done.
 */
#include "support/update_run.h"

#include "platform/code_page.h"
#include "support/english_texts.h"

UpdateOutcome RunUpdate(const UpdateRequest& request) {
  MessageRecorder recorder;
  TestWindow window;
  DownloadSettings settings;
  settings.baseAddress = platform::Utf8ToUtf16(request.baseAddress);
  settings.gamePath = platform::Utf8ToUtf16(request.gamePath);
  settings.fullCheck = request.fullCheck;
  settings.binding = &window;
  settings.texts = &EnglishTexts();
  settings.clientRoot = request.client;
  settings.launcherPath = request.launcherPath;
  settings.selfUpdate = request.selfUpdate;
  settings.connectTimeout = request.connectTimeout;
  settings.stallTimeout = request.stallTimeout;
  settings.retryPause = request.retryPause;
  settings.manifestLimit = request.manifestLimit;
  settings.connections = request.connections;

  UpdateOutcome outcome;
  // The worker gets the outcome's copy, so the request stays unchanged.
  outcome.storedTimestamp = request.storedTimestamp;
  {
    // The block destroys the worker before the window it points to is drained and read.
    TDownloaderThread worker(settings, outcome.storedTimestamp);
    worker.Start();
    worker.WaitFor();
    outcome.ending = worker.ending();
    outcome.inStep = worker.ClientInStep();
  }
  // Changes the worker queued may still be waiting on the window's thread; without this the log
  // and state could miss the last ones.
  window.Drain();
  outcome.exitCode = window.exitCode();
  outcome.quitRequested = window.quitRequested();
  outcome.statuses = window.controls().StatusSequence();
  outcome.messages = recorder.Lines();
  outcome.window = window.controls().Snapshot();
  outcome.log = window.controls().Log();
  return outcome;
}
