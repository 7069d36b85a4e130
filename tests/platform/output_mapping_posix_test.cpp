#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/output_mapping.h"
#include "platform/root_folder.h"
#include "support/temp_folder.h"

namespace {

// What the child below reports as its exit status.
constexpr int kNoSmallDisk = 200;  // it could not mount a small disk of its own
constexpr int kMappedWithoutRoom = 201;
constexpr int kRoomNotGivenBack = 202;
constexpr int kNoPendingFile = 203;

bool WriteSystemFile(const char* path, const std::string& line) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return written;
}

// In a process of its own: a 64 KiB tmpfs mounted on `folder` in a user and
// mount namespace of the child's own, then an output of 1 MiB created on it.
// The status is the error Create failed with, or one of the above. Without
// the reservation Create would succeed (a sparse file needs no room) and the
// first page written back would raise SIGBUS.
int CreateOnASmallDisk(const std::filesystem::path& folder) {
  const std::string user = "0 " + std::to_string(::getuid()) + " 1";
  const std::string group = "0 " + std::to_string(::getgid()) + " 1";
  // Files are created only by a user the namespace maps.
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
      !WriteSystemFile("/proc/self/setgroups", "deny") ||
      !WriteSystemFile("/proc/self/uid_map", user) ||
      !WriteSystemFile("/proc/self/gid_map", group) ||
      ::mount("none", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
    return kNoSmallDisk;
  }
  const platform::RootFolder root = platform::RootFolder::Open(folder);
  const platform::PendingFile pending = platform::PendingFile::Begin(root, "out.bin", ".part");
  if (!pending.IsOpen()) return kNoPendingFile;
  const platform::OutputMapping tooLarge =
      platform::OutputMapping::Create(pending.Handle(), 1 << 20);
  if (tooLarge.IsOpen()) return kMappedWithoutRoom;
  // What the failed reservation took is given back: a size that fits the
  // disk can be made next.
  if (!platform::OutputMapping::Create(pending.Handle(), 32 << 10).IsOpen()) {
    return kRoomNotGivenBack;
  }
  return tooLarge.Error();
}

TEST(OutputMappingPosix, ADiskWithoutRoomFailsCreateAndKeepsNothing) {
  TempFolder folder;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << errno;
  if (child == 0) ::_exit(CreateOnASmallDisk(folder.path()));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == kNoSmallDisk) {
    GTEST_SKIP() << "no user and mount namespace to mount a small tmpfs in";
  }
  EXPECT_EQ(WEXITSTATUS(status), ENOSPC);
}

}  // namespace
