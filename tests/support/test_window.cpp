/*
 * Stands in for the launcher's window and records what is done to it. Each setter of
 * RecordingControls updates the state and appends a log line under one lock, so readers on another
 * thread get consistent copies. TestWindow joins these controls to a window thread and notes
 * requests to quit or end the process, under a lock of its own, without carrying them out.
 */
#include "support/test_window.h"

#include "platform/code_page.h"

using platform::Utf16ToUtf8;

RecordingControls::State RecordingControls::Snapshot() const {
  std::lock_guard guard(lock_);
  return state_;
}

std::vector<std::string> RecordingControls::Log() const {
  std::lock_guard guard(lock_);
  return log_;
}

std::vector<std::string> RecordingControls::StatusSequence() const {
  std::vector<std::string> sequence;
  // Log takes the lock and returns a copy, so this method must not hold the lock itself.
  for (const std::string& entry : Log()) {
    // The prefix "status: " is 8 characters long, so an entry of just that size is an empty
    // caption. Those are skipped before the comparison: captions A, empty, A give a single A.
    if (entry.rfind("status: ", 0) != 0 || entry.size() == 8) continue;
    if (sequence.empty() || sequence.back() != entry.substr(8)) sequence.push_back(entry.substr(8));
  }
  return sequence;
}

// The caller must hold lock_. Taking it here would deadlock, since std::mutex is not recursive.
void RecordingControls::Record(std::string entry) {
  log_.push_back(std::move(entry));
}

void RecordingControls::SetFilePosition(std::int64_t value) {
  std::lock_guard guard(lock_);
  state_.filePosition = value;
  Record("filePosition: " + std::to_string(value));
}

void RecordingControls::SetFileMax(std::int64_t value) {
  std::lock_guard guard(lock_);
  state_.fileMax = value;
  Record("fileMax: " + std::to_string(value));
}

void RecordingControls::SetTotalPosition(std::int64_t value) {
  std::lock_guard guard(lock_);
  state_.totalPosition = value;
  Record("totalPosition: " + std::to_string(value));
}

void RecordingControls::SetTotalMax(std::int64_t value) {
  std::lock_guard guard(lock_);
  state_.totalMax = value;
  Record("totalMax: " + std::to_string(value));
}

std::int64_t RecordingControls::TotalPosition() const {
  std::lock_guard guard(lock_);
  return state_.totalPosition;
}

std::int64_t RecordingControls::TotalMax() const {
  std::lock_guard guard(lock_);
  return state_.totalMax;
}

void RecordingControls::SetStatusCaption(const std::u16string& text) {
  std::lock_guard guard(lock_);
  // Kept as UTF-8, so tests can compare captions with plain string literals.
  state_.statusCaption = Utf16ToUtf8(text);
  Record("status: " + state_.statusCaption);
}

void RecordingControls::SetStatusTag(int tag) {
  std::lock_guard guard(lock_);
  state_.statusTag = tag;
  Record("tag: " + std::to_string(tag));
}

void RecordingControls::SetDownloadCaption(const std::u16string& text) {
  std::lock_guard guard(lock_);
  state_.downloadCaption = Utf16ToUtf8(text);
  Record("download: " + state_.downloadCaption);
}

void RecordingControls::SetSpeedCaption(const std::u16string& text) {
  std::lock_guard guard(lock_);
  state_.speedCaption = Utf16ToUtf8(text);
  Record("speed: " + state_.speedCaption);
}

void RecordingControls::SetDownloadLabelVisible(bool visible) {
  std::lock_guard guard(lock_);
  state_.downloadVisible = visible;
  Record(std::string("downloadVisible: ") + (visible ? "1" : "0"));
}

void RecordingControls::SetSpeedLabelVisible(bool visible) {
  std::lock_guard guard(lock_);
  state_.speedVisible = visible;
  Record(std::string("speedVisible: ") + (visible ? "1" : "0"));
}

void RecordingControls::SetStartEnabled(bool enabled) {
  std::lock_guard guard(lock_);
  state_.startEnabled = enabled;
  Record(std::string("startEnabled: ") + (enabled ? "1" : "0"));
}

void RecordingControls::SetFullCheckEnabled(bool enabled) {
  std::lock_guard guard(lock_);
  state_.fullCheckEnabled = enabled;
  Record(std::string("fullCheckEnabled: ") + (enabled ? "1" : "0"));
}

void RecordingControls::SetTaskbarProgress(std::int64_t position, std::int64_t max) {
  std::lock_guard guard(lock_);
  // Every pair is kept, unlike the other values, where the latest replaces the one before.
  state_.taskbarProgress.emplace_back(position, max);
  Record("taskbarProgress: " + std::to_string(position) + "/" + std::to_string(max));
}

void RecordingControls::SetTaskbarState(TaskbarState state) {
  std::lock_guard guard(lock_);
  state_.taskbarState = state;
  Record(std::string("taskbarState: ") + (state == TaskbarState::Normal ? "normal" : "noProgress"));
}

// The base is constructed before the members, so its constructor may keep references to them but
// not use them yet. The window thread is declared after the controls and is therefore destroyed
// first, while they still exist.
TestWindow::TestWindow(bool hasTaskbar)
    : DispatchingBinding(windowThread_, recording_), recording_(hasTaskbar) {}

TestWindow::~TestWindow() = default;

void TestWindow::Drain() {
  // The empty task acts as a marker: this relies on tasks running in the order queued and on Run
  // returning only after its own has run.
  windowThread_.Run([] {});
}

void TestWindow::QuitApplication() {
  std::lock_guard guard(lock_);
  quitRequested_ = true;
}

void TestWindow::EndProcess(int exitCode) {
  std::lock_guard guard(lock_);
  // Only the code is noted and the test process goes on; a later call replaces it. Without any
  // call exitCode() stays empty, which differs from an exit code of 0.
  exitCode_ = exitCode;
}

bool TestWindow::quitRequested() const {
  std::lock_guard guard(lock_);
  return quitRequested_;
}

std::optional<int> TestWindow::exitCode() const {
  std::lock_guard guard(lock_);
  return exitCode_;
}
