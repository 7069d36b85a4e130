#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/run/download_settings.h"
#include "engine/run/downloader_thread.h"
#include "support/message_recorder.h"
#include "support/test_window.h"

// What one update run did, as the window and the user saw it.
struct UpdateOutcome {
  TDownloaderThread::Ending ending = TDownloaderThread::Ending::Running;
  bool inStep = false;
  std::optional<int> exitCode;  // EndProcess
  bool quitRequested = false;
  std::vector<std::string> statuses;  // status captions, empty ones left out
  std::vector<std::string> messages;  // "caption: text"
  RecordingControls::State window;    // the controls at the end
  std::vector<std::string> log;       // every control change
  double storedTimestamp = 0.0;
};

struct UpdateRequest {
  std::filesystem::path client;
  std::string baseAddress;
  bool fullCheck = false;
  double storedTimestamp = 0.0;
  std::string gamePath = "game";
  SelfUpdateMode selfUpdate = SelfUpdateMode::FetchInPlace;
  std::filesystem::path launcherPath;
  // Short limits keep the fault tests fast.
  std::chrono::milliseconds connectTimeout{2'000};
  std::chrono::seconds stallTimeout{1};
  std::chrono::milliseconds retryPause{20};
  std::size_t manifestLimit = 64u << 20;
  unsigned connections = kDefaultConnections;
};

// Runs one worker in-process to its end, with the test window as its window
// and the English texts.
UpdateOutcome RunUpdate(const UpdateRequest& request);
