#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/binding/texts.h"
#include "engine/run/check_phase.h"
#include "engine/run/download_settings.h"
#include "engine/run/update_run.h"
#include "support/message_recorder.h"
#include "support/temp_folder.h"
#include "support/test_window.h"

// The check phase run on a client folder of its own, with the progress it
// posts to a recording window.
namespace check_phase_test {

constexpr const char* kHelloMd5 = "5d41402abc4b2a76b9719d911017c592";
constexpr double kStored = 100.0;

inline File Entry(std::u16string path, std::int64_t size, bool critical = false, bool once = false,
                  double timestamp = 50.0) {
  return File(critical, once, std::move(path), kHelloMd5, size, timestamp);
}

inline std::vector<std::u16string> Paths(const std::vector<File>& list) {
  std::vector<std::u16string> paths;
  for (const File& entry : list) paths.push_back(entry.path);
  return paths;
}

class CheckPhaseTest : public testing::Test {
 protected:
  DownloadSettings Settings() {
    DownloadSettings settings;
    settings.baseAddress = u"http://127.0.0.1/";
    settings.binding = &window;
    settings.texts = &texts;
    settings.clientRoot = folder.path();
    return settings;
  }

  // Runs the phase and waits for the progress it posted to the window.
  std::vector<File> Check(std::vector<File> list, CheckMode mode) {
    CheckFiles(run, list, mode, kStored);
    window.Drain();
    return list;
  }

  TempFolder folder;
  MessageRecorder messages;
  TestWindow window;
  Texts texts{{u"Tahoma", u"Checking files, please wait..."}};
  double storedTimestamp = kStored;
  std::atomic<bool> terminated{false};
  DownloadSettings settings = Settings();
  UpdateRun run{settings, storedTimestamp, terminated};
};

}  // namespace check_phase_test
