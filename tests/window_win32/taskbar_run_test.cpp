// The taskbar button's progress during a launcher update on Win32: the run's
// calls go from the engine's thread through the window thread to
// ITaskbarList3 (which Wine has and accepts), and a window without a
// taskbar skips them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/run/downloader_thread.h"
#include "platform/resources.h"
#include "support/temp_folder.h"
#include "window/form_window_controls.h"
#include "window/main_form_controls.h"
#include "window/win32/taskbar_list.h"
#include "window/win32/win32_window_thread.h"
#include "window_win32/published_site.h"
#include "window_win32/pumped_messages.h"

// windows.h makes LoadString a name of its own; the archive's is meant here.
#undef LoadString

namespace {

// A top-level window of the test's own, never shown, for the button.
class TopLevelWindow {
 public:
  TopLevelWindow() {
    window_ = CreateWindowExW(0, L"Static", L"Taskbar run", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~TopLevelWindow() { DestroyWindow(window_); }
  TopLevelWindow(const TopLevelWindow&) = delete;
  TopLevelWindow& operator=(const TopLevelWindow&) = delete;

  HWND Handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// The window's taskbar list, each call kept with whether the shell took it.
class RecordedTaskbar final : public TaskbarProgress {
 public:
  explicit RecordedTaskbar(std::unique_ptr<TaskbarList> list) : list_(std::move(list)) {}

  void SetState(TaskbarState state) override {
    calls.push_back(state == TaskbarState::Normal ? "normal" : "no progress");
    refused += list_->SetState(state) ? 0 : 1;
  }
  void SetValue(std::int64_t position, std::int64_t max) override {
    calls.push_back("value");
    refused += list_->SetValue(position, max) ? 0 : 1;
  }

  std::vector<std::string> calls;
  int refused = 0;

 private:
  std::unique_ptr<TaskbarList> list_;
};

// One update of a client folder through the form's window binding on this
// thread's Win32 window thread, with the given taskbar (or none).
bool RunUpdate(const PublishedSite& site, const std::unique_ptr<TaskbarProgress>& taskbar,
               const TempFolder& client) {
  const platform::ResourceArchive& resources = platform::ResourceArchive::Own();
  Win32WindowThread windowThread;
  const MainFormControls controls = BuildMainFormControls(resources, [](Action) {});
  Texts texts;
  texts.LoadBlock(0, [&](std::uint32_t id) { return resources.LoadString(id); });
  FormBinding binding(
      windowThread, controls, taskbar, texts, [] {}, [](int) {});
  const std::string address = site.BaseAddress();
  DownloadSettings download;
  download.baseAddress = std::u16string(address.begin(), address.end());
  download.gamePath = u"start.exe";
  download.binding = &binding;
  download.texts = &texts;
  download.clientRoot = client.path();
  download.launcherPath = client / "launcher.exe";
  double storedTimestamp = 0;
  TDownloaderThread worker(download, storedTimestamp);
  worker.Start();
  EXPECT_TRUE(PumpUntil([&] { return worker.ending() != TDownloaderThread::Ending::Running; }));
  // The worker's last calls wait for this thread.
  PumpUntil([&] {
    MSG message;
    return !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  });
  worker.WaitFor();
  return worker.ClientInStep();
}

TEST(Win32TaskbarRun, AnUpdateShowsItsProgressOnTheButtonAndClearsItAtTheEnd) {
  PublishedSite site;
  const TopLevelWindow window;
  std::unique_ptr<TaskbarList> list = TaskbarList::Create(window.Handle());
  ASSERT_NE(list, nullptr) << "Wine's shell has ITaskbarList3";
  auto recorded = std::make_unique<RecordedTaskbar>(std::move(list));
  RecordedTaskbar& taskbar = *recorded;
  const std::unique_ptr<TaskbarProgress> holder = std::move(recorded);
  const TempFolder client;

  EXPECT_TRUE(RunUpdate(site, holder, client));

  // The bar shows from the first state on (NORMAL), with values, and the
  // run's end clears it (NOPROGRESS).
  const auto first = std::find(taskbar.calls.begin(), taskbar.calls.end(), "normal");
  ASSERT_NE(first, taskbar.calls.end());
  EXPECT_EQ(std::find(first, taskbar.calls.end(), "no progress"), taskbar.calls.end() - 1);
  EXPECT_NE(std::find(first, taskbar.calls.end(), "value"), taskbar.calls.end());
  EXPECT_EQ(taskbar.calls.back(), "no progress");
  EXPECT_EQ(taskbar.refused, 0);
}

TEST(Win32TaskbarRun, WithoutATaskbarTheUpdateSkipsItsSteps) {
  PublishedSite site;
  const std::unique_ptr<TaskbarProgress> none;
  const TempFolder client;

  EXPECT_TRUE(RunUpdate(site, none, client));

  EXPECT_EQ(ReadFileBytes(client / "readme.txt"), PublishedSite::kReadme);
}

}  // namespace
