#pragma once

#include <windows.h>

#include <chrono>

// Runs the calling thread's messages (its windows' paints, timers, input and
// the tasks the engine posts) until the condition holds or the time is up;
// returns whether it holds. The limit only keeps a fault from hanging the
// run: no test depends on how long a step takes.
template <typename Condition>
bool PumpUntil(Condition condition, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}
