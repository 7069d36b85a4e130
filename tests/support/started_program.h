#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A program started in the background, its output going into two files,
// for tests that end it in the middle of its work.
class StartedProgram {
 public:
  StartedProgram(const std::vector<std::string>& argv, const std::filesystem::path& out,
                 const std::filesystem::path& err);
  // Kills the program if it still runs, and waits for its end.
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // Ends it at once, as a power cut or the task manager would (SIGKILL,
  // TerminateProcess).
  void Kill();
  // Waits for its end: the exit code, -1 when it was killed.
  int Wait();

 private:
  std::intptr_t handle_ = -1;  // the process id (POSIX) or handle (Windows)
  bool ended_ = false;
  int exitCode_ = -1;
};
