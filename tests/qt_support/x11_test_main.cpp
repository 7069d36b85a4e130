// Entry point of the test programs that need a real X server: each run starts
// a virtual one of its own (Xvfb, on a display number it picks itself) and
// one QApplication on it, and stops the server at the end. Listing the tests
// needs no server.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <QApplication>

namespace {

class VirtualXServer {
 public:
  VirtualXServer() {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Xvfb writes the display number to descriptor 3 once it takes clients.
      dup2(ready[1], 3);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    char digit = 0;
    while (pid_ > 0 && read(ready[0], &digit, 1) == 1 && digit != '\n') display_ += digit;
    close(ready[0]);
  }
  ~VirtualXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  VirtualXServer(const VirtualXServer&) = delete;
  VirtualXServer& operator=(const VirtualXServer&) = delete;

  // ":<n>", or empty when the server did not start.
  std::string Display() const { return display_.empty() ? "" : ":" + display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  const VirtualXServer server;
  if (server.Display().empty()) {
    std::fprintf(stderr, "could not start Xvfb\n");
    return 1;
  }
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int code = 0;
  {
    QApplication application(argc, argv);
    code = RUN_ALL_TESTS();
  }
  return code;
}
