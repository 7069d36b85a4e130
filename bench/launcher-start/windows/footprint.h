#pragma once

#include <windows.h>

#include <functional>
#include <vector>

// The figures bench/launcher-start/run compares for the Windows programs, run
// under Wine, taken inside the measured program: when its windows have
// painted, its working set once started, and what it and Wine cost while
// idle. Main thread only.

// Serves the thread's messages until every window of `windows` is shown and
// has nothing left to paint (its first WM_PAINT handled; a layered window is
// painted by UpdateLayeredWindow before it is shown) and busy() is false (at
// most a minute), lets what that queued settle for a second, then prints one
// line:
//   painted=<s> from_command=<s> peak_working_set=<MB> working_set=<MB>
//   idle_cpu=<%> wine_cpu=<%> watched_cpu=<%>
// painted: from the Windows process's creation (GetProcessTimes) to the
// paint; from_command: from the caller's stamp BENCH_STARTED_NS (Unix time in
// nanoseconds, taken before it started Wine; the creation when not given) to
// the paint; the working sets: GetProcessMemoryInfo then; idle_cpu: this
// process's share of one core over the next BENCH_IDLE_SECONDS (default 10);
// wine_cpu and watched_cpu: the same for the Linux processes that
// BENCH_WINE_PIDS (wineserver and Wine's own programs) and BENCH_WATCH_PIDS
// (the X server and the compositor) name, read from /proc in clock ticks of
// BENCH_CLOCK_TICKS per second (default 100). Returns the exit code: 1 when
// time ran out or the windows were closed.
int MeasureFootprint(const std::vector<HWND>& windows, const std::function<bool()>& busy);
