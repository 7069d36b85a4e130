/*
 * Starts a child process with its two output streams sent to files, and lets the caller kill it or
 * wait for it. Wait reaps the process once and keeps the result for later calls and for the
 * destructor.
 */
#include "support/started_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

StartedProgram::StartedProgram(const std::vector<std::string>& argv,
                               const std::filesystem::path& out, const std::filesystem::path& err) {
  // execv does not search PATH, so argv[0] must be a path to the program.
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  const std::string outFile = out.string();
  const std::string errFile = err.string();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    ::dup2(::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    ::execv(arguments[0], arguments.data());
    ::_exit(127);
  }
  handle_ = pid;
}

StartedProgram::~StartedProgram() {
  // Once reaped, the process id may belong to another process, so it must not be signalled.
  if (ended_) return;
  Kill();
  Wait();
}

void StartedProgram::Kill() {
  ::kill(static_cast<pid_t>(handle_), SIGKILL);
}

int StartedProgram::Wait() {
  if (ended_) return exitCode_;
  int status = 0;
  while (::waitpid(static_cast<pid_t>(handle_), &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exitCode_;
}
