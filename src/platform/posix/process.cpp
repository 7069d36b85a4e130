/*
 * Ends the current process, reports its id and executable path, and starts other programs.
 * StartProgram forks twice and runs the program in the grandchild, while the caller waits for the
 * short-lived child and then reads a pipe. End of file on that pipe means the program started; an
 * int is the errno of the step that failed.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {

void ExitProcess(int code) {
  // _Exit need not write out buffered output itself, so this has to come first.
  std::fflush(nullptr);
  std::_Exit(code);
}

const std::filesystem::path& ExecutablePath() {
  static const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe");
  return path;
}

std::filesystem::path ExecutableFolder() {
  return ExecutablePath().parent_path();
}

int CurrentProcessId() {
  return static_cast<int>(::getpid());
}

int StartProgram(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder) {
  if (argv.empty()) return EINVAL;
  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  // The pointers borrow argv's strings; the array is complete before the fork, so the child need
  // not allocate it.
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  // The child forks again so that the program is adopted by init and never
  // becomes a zombie of ours; a pipe brings back the error of a failed exec.
  int status[2];
  if (::pipe2(status, O_CLOEXEC) != 0) return errno;
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(status[0]);
    ::close(status[1]);
    return error;
  }
  if (child == 0) {
    ::close(status[0]);
    const pid_t grandchild = ::fork();
    if (grandchild > 0) ::_exit(0);
    if (grandchild < 0) {
      const int error = errno;
      [[maybe_unused]] const ssize_t written = ::write(status[1], &error, sizeof error);
      ::_exit(127);
    }
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    // execv searches no PATH: a program name with a relative path is resolved in the folder just
    // entered.
    if (::chdir(workingFolder.c_str()) == 0) ::execv(arguments[0], arguments.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(status[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(status[1]);
  int childStatus = 0;
  while (::waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n = 0;
  while ((n = ::read(status[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(status[0]);
  // A successful exec closes the last write end through O_CLOEXEC, so the read finds nothing.
  if (n == 0) return 0;
  return n == static_cast<ssize_t>(sizeof error) && error != 0 ? error : ECHILD;
}

}  // namespace platform
