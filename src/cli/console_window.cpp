/*
 * Setters store their value and ask for a redraw of the progress line, which is rate-limited.
 * Anything else to be printed clears that line first, and the next redraw brings it back. The
 * controls hold no lock, so reports and the final clearing are run on the window's thread; only
 * the requested exit code has a lock of its own.
 */
#include "cli/console_window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/console_text.h"
#include "platform/code_page.h"
#include "platform/counter.h"

namespace {

// Rounds down, so the last mark appears only at the full amount: 47 of 100 gives 9.4, drawn as 9
// '#' and 11 '-'. A maximum of 0 gives an empty bar instead of a division by zero.
std::string Bar(std::int64_t position, std::int64_t max) {
  constexpr int kWidth = 20;
  const double part =
      max > 0 ? std::clamp(static_cast<double>(position) / static_cast<double>(max), 0.0, 1.0)
              : 0.0;
  const int filled = static_cast<int>(part * kWidth);
  return "[" + std::string(filled, '#') + std::string(kWidth - filled, '-') + "]";
}

}  // namespace

void ConsoleControls::SetFilePosition(std::int64_t value) {
  filePosition_ = value;
  Redraw();
}

void ConsoleControls::SetFileMax(std::int64_t value) {
  fileMax_ = value;
  Redraw();
}

void ConsoleControls::SetTotalPosition(std::int64_t value) {
  totalPosition_ = value;
  Redraw();
}

void ConsoleControls::SetTotalMax(std::int64_t value) {
  totalMax_ = value;
  Redraw();
}

void ConsoleControls::SetStatusCaption(const std::u16string& text) {
  // A repeated status prints nothing. An empty one prints nothing either but is remembered, so the
  // same text after it is printed again.
  if (text == status_) return;
  status_ = text;
  if (text.empty()) return;
  ClearProgressLine();
  std::printf("%s\n", ConsoleText(text, false).c_str());
  std::fflush(stdout);
}

void ConsoleControls::SetDownloadCaption(const std::u16string& text) {
  download_ = text;
  Redraw();
}

void ConsoleControls::SetSpeedCaption(const std::u16string& text) {
  speed_ = text;
  Redraw();
}

void ConsoleControls::SetDownloadLabelVisible(bool visible) {
  downloadVisible_ = visible;
  Redraw();
}

void ConsoleControls::SetSpeedLabelVisible(bool visible) {
  speedVisible_ = visible;
  Redraw();
}

void ConsoleControls::Redraw() {
  if (!showProgress_) return;
  // A terminal line redrawn at most ten times a second is enough for a person.
  const std::int64_t now = platform::QueryCounter();
  // A skipped redraw is not made up for later; the stored values show at the next call that draws.
  // With no line on screen the limit does not apply, so the display returns at once after a
  // clearing.
  if (lineShown_ && now - lastDraw_ < platform::CounterFrequency() / 10) return;
  lastDraw_ = now;
  std::string line =
      "file " + Bar(filePosition_, fileMax_) + " total " + Bar(totalPosition_, totalMax_);
  if (downloadVisible_ && !download_.empty()) line += "  " + ConsoleText(download_, false);
  if (speedVisible_ && !speed_.empty()) line += "  " + ConsoleText(speed_, false);
  // Returns to the first column and erases to the end of the line, so a shorter text leaves no
  // remains of a longer one. No line feed follows, so the next redraw can overwrite it.
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
  lineShown_ = true;
}

void ConsoleControls::ClearProgressLine() {
  // Only Redraw sets lineShown_, so with progress switched off no escape sequence reaches standard
  // error.
  if (!lineShown_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  lineShown_ = false;
}

ConsoleWindow::ConsoleWindow(bool showProgress)
    : DispatchingBinding(windowThread_, console_), console_(showProgress) {
  // Reports are written on the window's thread, so they never cut into the
  // progress line.
  previousSink_ = platform::InstallMessageSink(
      [this](const std::u16string& text, const std::u16string& caption, platform::MessageIcon) {
        // The inner function refers to `text` and `caption` without copying them, so it must have
        // run before this sink returns.
        windowThread_.Run([&] {
          console_.ClearProgressLine();
          std::fprintf(stderr, "%s: %s\n", ConsoleText(caption, false).c_str(),
                       ConsoleText(text, true).c_str());
          std::fflush(stderr);
        });
      });
}

ConsoleWindow::~ConsoleWindow() {
  // The installed sink captures `this`, so it is replaced here, while the members it uses still
  // exist.
  platform::InstallMessageSink(std::move(previousSink_));
}

void ConsoleWindow::EndProcess(int exitCode) {
  std::lock_guard guard(lock_);
  // A later code replaces an earlier one.
  requestedExit_ = exitCode;
}

std::optional<int> ConsoleWindow::requestedExit() const {
  std::lock_guard guard(lock_);
  return requestedExit_;
}

void ConsoleWindow::Finish() {
  // Goes through the window's thread because the progress state it changes has no lock.
  windowThread_.Run([this] { console_.ClearProgressLine(); });
}
