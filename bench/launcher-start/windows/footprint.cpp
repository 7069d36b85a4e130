#include "footprint.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// FILETIME counts 100 ns from 1601; the Unix epoch is 11644473600 s later.
constexpr double kUnixEpochInFiletime = 11644473600.0;

double Seconds(FILETIME time) {
  ULARGE_INTEGER count;
  count.LowPart = time.dwLowDateTime;
  count.HighPart = time.dwHighDateTime;
  return static_cast<double>(count.QuadPart) / 1e7;
}

double UnixNow() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return Seconds(now) - kUnixEpochInFiletime;
}

struct ProcessTimes {
  double created = 0;  // Unix time
  double cpu = 0;      // user plus kernel, seconds
};

ProcessTimes OwnTimes() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return {Seconds(created) - kUnixEpochInFiletime, Seconds(kernel) + Seconds(user)};
}

double EnvironmentNumber(const char* name, double otherwise) {
  const char* text = std::getenv(name);
  return text ? std::atof(text) : otherwise;
}

// User plus system time of a Linux process from /proc/<pid>/stat, through
// Wine's drive Z:, which is the Linux root; 0 when unreadable.
double LinuxCpuSeconds(const std::string& pid) {
  std::ifstream in("Z:\\proc\\" + pid + "\\stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The command name (field 2) may hold spaces: count from its closing ')'.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int at = 3; fields >> field && at <= 15; ++at) {
    if (at == 14 || at == 15) ticks += std::stod(field);
  }
  return ticks / EnvironmentNumber("BENCH_CLOCK_TICKS", 100);
}

double LinuxCpuSecondsOf(const char* pidList) {
  const char* list = std::getenv(pidList);
  std::istringstream pids(list ? list : "");
  double total = 0;
  for (std::string pid; pids >> pid;) total += LinuxCpuSeconds(pid);
  return total;
}

bool Painted(const std::vector<HWND>& windows) {
  return std::all_of(windows.begin(), windows.end(), [](HWND window) {
    return IsWindowVisible(window) && !GetUpdateRect(window, nullptr, FALSE);
  });
}

// Handles the thread's messages for that long, or until `stop` says so
// after one of them; waiting costs no CPU. False once WM_QUIT came.
bool Serve(
    int milliseconds, const std::function<bool()>& stop = [] { return false; }) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return false;
      TranslateMessage(&message);
      DispatchMessageW(&message);
      if (stop()) return true;
    }
  }
  return true;
}

}  // namespace

int MeasureFootprint(const std::vector<HWND>& windows, const std::function<bool()>& busy) {
  const double created = OwnTimes().created;
  const double commanded = EnvironmentNumber("BENCH_STARTED_NS", created * 1e9) / 1e9;
  double painted = 0;
  // Asked after every message, so the paint is noted as soon as it is done.
  const auto started = [&] {
    if (painted == 0 && Painted(windows)) painted = UnixNow();
    return painted > 0 && !busy();
  };
  const ULONGLONG waitedSince = GetTickCount64();
  while (!started()) {
    if (!Serve(5, started) || GetTickCount64() - waitedSince > 60000) return 1;
  }
  if (!Serve(1000)) return 1;
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof(memory);
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
  const int idleSeconds = static_cast<int>(EnvironmentNumber("BENCH_IDLE_SECONDS", 10));
  const double ownBefore = OwnTimes().cpu;
  const double wineBefore = LinuxCpuSecondsOf("BENCH_WINE_PIDS");
  const double watchedBefore = LinuxCpuSecondsOf("BENCH_WATCH_PIDS");
  const ULONGLONG idleSince = GetTickCount64();
  if (!Serve(idleSeconds * 1000)) return 1;
  const double wall = static_cast<double>(GetTickCount64() - idleSince) / 1000;
  std::printf(
      "painted=%.3f from_command=%.3f peak_working_set=%.1f working_set=%.1f idle_cpu=%.2f "
      "wine_cpu=%.2f watched_cpu=%.2f\n",
      painted - created, painted - commanded, static_cast<double>(memory.PeakWorkingSetSize) / 1e6,
      static_cast<double>(memory.WorkingSetSize) / 1e6, 100 * (OwnTimes().cpu - ownBefore) / wall,
      100 * (LinuxCpuSecondsOf("BENCH_WINE_PIDS") - wineBefore) / wall,
      100 * (LinuxCpuSecondsOf("BENCH_WATCH_PIDS") - watchedBefore) / wall);
  std::fflush(stdout);
  return 0;
}
