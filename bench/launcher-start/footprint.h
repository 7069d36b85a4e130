#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QWidget>

// The figures bench/launcher-start/run compares, taken inside the measured
// program: when its windows have painted, what it holds once started, and
// what it costs while idle.

// The process's start on the CLOCK_REALTIME scale, in seconds: the caller's
// stamp BENCH_STARTED_NS (nanoseconds, taken just before the start), else the
// kernel's start time of the process (to the clock tick).
double ProcessStart();

// Notes the moment every watched window has painted once; the backing store
// is flushed right after the paint, before the zero timer that notes it runs.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(std::vector<QWidget*> windows);
  bool Done() const { return painted_ > 0; }
  double PaintedAt() const { return painted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QWidget*> waiting_;
  double painted_ = 0;
};

// Centres the window on the screen and shows it, as the launcher does.
void ShowCentred(QWidget& window);

// Serves events until the windows have painted and busy() is false (at most a
// minute), lets what that queued settle for a second, then prints one line:
//   painted=<s> resident=<MB> idle_cpu=<%> watched_cpu=<%>
// painted: from `started` to the paint; resident: VmRSS then; idle_cpu: this
// process's share of one core over the next BENCH_IDLE_SECONDS (default 10);
// watched_cpu: the same for the processes BENCH_WATCH_PIDS names (the X
// server and the compositor). Returns the exit code: 1 when time ran out.
int MeasureFootprint(double started, const PaintWatch& watch, const std::function<bool()>& busy);
