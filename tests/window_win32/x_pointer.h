#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

// The player's mouse: xdotool on the Linux side (run by the server broker on
// the run's X server), so that Wine receives the same X events a real
// pointer makes. The events wait in the X queue until this thread serves
// its messages.
inline void MovePointer(const std::vector<std::string>& steps) {
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), steps.begin(), steps.end());
  const ProgramResult result = RunProgram(command);
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

inline std::vector<std::string> PointerTo(POINT at) {
  return {"mousemove", std::to_string(at.x), std::to_string(at.y)};
}

// A left click at a point of the screen.
inline void ClickAt(POINT at) {
  std::vector<std::string> steps = PointerTo(at);
  steps.insert(steps.end(), {"click", "1"});
  MovePointer(steps);
}

// Presses the left button at `from`, moves the pointer by `by` in a few
// steps and releases it there.
inline void DragFrom(POINT from, POINT by) {
  std::vector<std::string> steps = PointerTo(from);
  steps.insert(steps.end(), {"mousedown", "1"});
  for (const int part : {1, 2, 3, 4}) {
    const std::vector<std::string> step =
        PointerTo({from.x + by.x * part / 4, from.y + by.y * part / 4});
    steps.insert(steps.end(), step.begin(), step.end());
  }
  steps.insert(steps.end(), {"mouseup", "1"});
  MovePointer(steps);
}
