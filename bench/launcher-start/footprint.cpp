/*
 * Measures a running Qt program from inside, using the Linux /proc files, getrusage and the event
 * loop. A caller takes the start time first, hands its windows to a PaintWatch before showing
 * them, then lets MeasureFootprint serve events until the paint is noted. Start and paint are both
 * seconds since the epoch, so they can be subtracted. CPU shares come from running totals read
 * before and after the idle wait.
 */
#include "footprint.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

double SecondsSinceEpoch() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Field `index` (counted from 1) of /proc/<pid>/stat; "0" when unreadable.
std::string StatField(const std::string& pid, int index) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(in, line)) return "0";
  // The command name (field 2) may hold spaces: count from its closing ')'.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  // The text left after the ')' and its space begins at field 3: in "7 (a b) S 1", index 3 gives S
  // and index 4 gives 1.
  for (int at = 3; fields >> field; ++at) {
    if (at == index) return field;
  }
  return "0";
}

double Ticks(const std::string& text) {
  return std::stod(text) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// User plus system time of a process, in seconds.
double CpuSecondsOf(const std::string& pid) {
  return Ticks(StatField(pid, 14)) + Ticks(StatField(pid, 15));
}

double ResidentMegabytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // The kernel's kB are 1024 bytes, while the result counts millions of bytes: 100000 kB gives
    // 102.4.
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) * 1024 / 1e6;
  }
  return 0;
}

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](timeval t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double WatchedCpuSeconds() {
  const char* list = std::getenv("BENCH_WATCH_PIDS");
  std::istringstream pids(list ? list : "");
  double total = 0;
  for (std::string pid; pids >> pid;) total += CpuSecondsOf(pid);
  return total;
}

// Runs the event loop for that long; waiting for events costs no CPU.
void Serve(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

double ProcessStart() {
  if (const char* stamp = std::getenv("BENCH_STARTED_NS")) return std::stod(stamp) / 1e9;
  std::ifstream uptime("/proc/uptime");
  double up = 0;
  uptime >> up;
  // Now less the uptime is the boot time, and field 22 counts ticks from boot: with 500 s up and
  // 45000 ticks at 100 per second, the process started 50 s ago.
  return SecondsSinceEpoch() - up + Ticks(StatField("self", 22));
}

PaintWatch::PaintWatch(std::vector<QWidget*> windows) : waiting_(std::move(windows)) {
  for (QWidget* window : waiting_) window->installEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event) {
  // The erase finds a window only at its first paint, so later repaints cannot move the noted
  // time.
  if (event->type() == QEvent::Paint && std::erase(waiting_, watched) > 0 && waiting_.empty()) {
    QTimer::singleShot(0, this, [this] { painted_ = SecondsSinceEpoch(); });
  }
  // The filter sees the event before the window does, so it must pass it on for the painting to
  // happen.
  return false;
}

void ShowCentred(QWidget& window) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  window.move(screen.center() - window.rect().center());
  window.show();
}

int MeasureFootprint(double started, const PaintWatch& watch, const std::function<bool()>& busy) {
  QElapsedTimer waited;
  waited.start();
  while (!watch.Done() || busy()) {
    Serve(5);
    if (waited.elapsed() > 60000) return 1;
  }
  Serve(1000);
  const double resident = ResidentMegabytes();
  const char* idleSetting = std::getenv("BENCH_IDLE_SECONDS");
  const int idleSeconds = idleSetting ? std::atoi(idleSetting) : 10;
  const double ownBefore = OwnCpuSeconds();
  const double watchedBefore = WatchedCpuSeconds();
  QElapsedTimer idle;
  idle.start();
  Serve(idleSeconds * 1000);
  // Divides by the time really spent, as the loop may overrun the request: 0.25 s of CPU over 10 s
  // is 2.5 %.
  const double wall = static_cast<double>(idle.elapsed()) / 1000;
  std::printf("painted=%.3f resident=%.1f idle_cpu=%.2f watched_cpu=%.2f\n",
              watch.PaintedAt() - started, resident, 100 * (OwnCpuSeconds() - ownBefore) / wall,
              100 * (WatchedCpuSeconds() - watchedBefore) / wall);
  return 0;
}
